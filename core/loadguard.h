#pragma once
// The one guard against a second load. A load reads a file into a set, or combines the merge
// window's files; the CSV reader and the combine let window events run before they have ended,
// so a handler run meanwhile could begin another load inside the first one.
#include <cstdint>
#include <functional>

namespace tv {

enum class LoadKind {
    FileRead,  // an open or a time-axis switch reading a set's file, of any kind
    CsvRead,   // the CSV reader's count, sizing and parse, inside a file read or on its own
    Combine,   // the merge window's combine, with its reader of its own
};

// One load, from its start to its end. Loads do not overlap, but for the CSV read that a
// file read runs inside itself: a load asked for while another runs is refused (Held() is
// false) and must do nothing. While a load lets window events run the viewer is busy: the
// main window shows the hourglass, and the commands and the merge window's combine chosen
// meanwhile wait until the last busy load has ended.
class LoadGuard {
  public:
    explicit LoadGuard(LoadKind kind);
    // The load has ended: when it was the last busy one, the hourglass goes and what waited
    // for the loads is called.
    ~LoadGuard();
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;

    bool Held() const { return held_; }
    LoadKind Kind() const { return kind_; }
    // From here until it ends the load lets window events run, and the viewer is busy. A CSV
    // read is busy from its start.
    void BecomeBusy();
    // Lets the window events that wait run now, from the load that holds the guard.
    void LetEventsRun();

    // True while any load runs, or one of this kind.
    static bool Running();
    static bool Running(LoadKind kind);
    // True while a load lets window events run.
    static bool Busy();
    // The times a load has let window events run so far: two steps that nothing may come
    // between compare it.
    static uint64_t EventRounds();
    // Called when the last busy load has ended, for what waited for it; empty for none.
    static void OnLoadsEnded(std::function<void()> handler);

  private:
    LoadKind kind_;
    bool held_ = false;
    bool busy_ = false;
};

}  // namespace tv
