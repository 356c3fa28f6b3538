# The README's commands. Each installs what is missing, then builds.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench samples clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

samples: build
	@if [ -x $(BUILD)/bin/tvsamples ]; then $(BUILD)/bin/tvsamples $(BUILD)/bin/samples; fi

run: samples
	bash scripts/run-viewer.sh $(BUILD)/bin

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 180 -j $(JOBS)

bench: build
	bash scripts/install-deps.sh --bench
	bash bench/run.sh $(BUILD)/bin

clean:
	rm -rf $(BUILD)
