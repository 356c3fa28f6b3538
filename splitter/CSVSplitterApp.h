#pragma once
// The splitter's window: the input file, the save folder, the mode and its value, the start
// button, and the progress of the running split.
#include <QString>
#include <QWidget>
#include <cstdint>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace ostrand {

class CSVSplitterApp : public QWidget {
    Q_OBJECT

  public:
    explicit CSVSplitterApp(QWidget* parent = nullptr);

    // The window's text variables.
    QString file_path() const;
    void set_file_path(const QString& path);
    QString output_dir() const;
    void set_output_dir(const QString& folder);
    QString split_mode() const { return split_mode_; }
    void set_split_mode(const QString& mode);
    QString split_value() const;
    void set_split_value(const QString& value);

    void choose_file();
    void choose_output_dir();
    void start_splitting();
    void process_file(const QString& input_path, const QString& folder, const QString& mode,
                      int value);
    void update_progress(uint64_t current, uint64_t total);

    QLabel* value_label = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* status_label = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void create_widgets();
    void _update_value_label();
    void Refuse(const QString& text);

    QLineEdit* file_entry_ = nullptr;
    QLineEdit* output_entry_ = nullptr;
    QLineEdit* value_entry_ = nullptr;
    QRadioButton* rows_button_ = nullptr;
    QRadioButton* days_button_ = nullptr;
    QPushButton* start_button_ = nullptr;
    QString split_mode_;
    bool busy_ = false;
};

}  // namespace ostrand
