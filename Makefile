# Front door: every target calls CMake. `make test` and `make run` work on a fresh Debian 12.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME  ?= 60
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: all setup configure build test test-asan test-fuzz run bench install package clean

all: build

setup:
	@scripts/setup.sh

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	@scripts/clear-stale-jack-registry.sh
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as
# errors for our own code.
test-asan: setup
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTINDRAL_SANITIZE=ON -DTINDRAL_WERROR=ON -DTINDRAL_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	@scripts/clear-stale-jack-registry.sh
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The fuzz targets, built with clang's libFuzzer and the sanitizers, FUZZ_TIME seconds each
# from a seed corpus of the tests' fixtures.
test-fuzz: setup
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_TIME)

# Only what the demo needs: the renderer, and the plug-in for a host to load afterwards.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target tindral-render tindral_vst3
	@scripts/demo.sh $(BUILD)

bench: build
	$(BUILD)/bench/tindral-bench

install: build
	@scripts/install.sh $(BUILD)

# The Debian package tindral_VERSION_amd64.deb in the build folder, from the Release build.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) out
