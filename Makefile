# Front door: every target sets up what it needs first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build check test format format-check lint package graph run demo clean sanitize tsan fuzz bench

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The whole suite once, built normally: the quick loop while editing.
check: build
	@scripts/run-tests.sh $(BUILD_DIR)

# The whole suite, then once more built with AddressSanitizer and UndefinedBehaviorSanitizer;
# the instrumented pass starts only when the plain one passed.
test: check
	@$(MAKE) --no-print-directory sanitize

# Every C++ file of the repository, formatted by .clang-format (clang-format 14, as Debian 12).
CXX_FILES = $(shell git ls-files '*.cpp' '*.h')

format: deps
	@clang-format -i $(CXX_FILES)

format-check: deps
	@clang-format --dry-run -Werror $(CXX_FILES)

# The checks of .clang-tidy over every source the build compiles (a few minutes).
lint: build
	@run-clang-tidy -p $(BUILD_DIR) -quiet -j $(JOBS) '$(CURDIR)/(src|tools|tests|bench)/'

# The Debian package of the build, in dist/ (orvanta_<version>_<arch>.deb).
package: build
	@rm -rf $(BUILD_DIR)/package
	@cpack --config $(BUILD_DIR)/CPackConfig.cmake -B $(BUILD_DIR)/package >/dev/null
	@mkdir -p dist
	@cp $(BUILD_DIR)/package/*.deb dist/
	@ls dist/*.deb

# The library graph of docs/architecture.md, drawn from the build's own targets.
graph: configure
	@cp cmake/CMakeGraphVizOptions.cmake $(BUILD_DIR)/
	@cmake -S . -B $(BUILD_DIR) --graphviz=$(BUILD_DIR)/graph/libraries.dot >/dev/null
	@dot -Tsvg $(BUILD_DIR)/graph/libraries.dot -o docs/libraries.svg

ASAN_BUILD_DIR ?= build-asan
TSAN_BUILD_DIR ?= build-tsan
FUZZ_BUILD_DIR ?= fuzz-build
FUZZ_SECONDS ?= 60
# Engine and model tests (not the views): the code that runs on more than one thread.
TSAN_TESTS ?= ^(ftp|transfers|session)-

sanitize: deps
	@cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	@scripts/run-tests.sh $(ASAN_BUILD_DIR)

tsan: deps
	@cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_TSAN=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_BUILD_DIR) -j $(JOBS)
	@scripts/run-tests.sh $(TSAN_BUILD_DIR) -R '$(TSAN_TESTS)'

fuzz: deps
	@cmake -S fuzz -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS)
	@scripts/run-fuzzers.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

# Orvanta against curl and lftp on loopback, by hand (takes a few minutes); the table goes to
# docs/performance.md. BENCH_RUNS and BENCH_SIZE_MIB change the runs and the transfer size.
bench: build
	@/usr/bin/python3 bench/run.py --build-dir $(BUILD_DIR) --out docs/performance.md

run: build
	@scripts/run.sh $(BUILD_DIR)

demo: build
	@scripts/demo.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
