# The front door: `make test` sets up a fresh Debian machine, builds both
# builds and runs every test, native and under Wine.
SHELL := /bin/bash
BUILD := build
NATIVE := $(BUILD)/native
WIN32 := $(BUILD)/win32
JOBS := $(shell nproc 2>/dev/null || echo 2)

.PHONY: all setup native win32 asan fuzz-build test test-native test-asan test-fuzz test-win32 \
        demo dist bench fuzz clean

all: native win32

setup:
	@bash tools/setup.sh

native: setup
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build $(NATIVE) -j $(JOBS)

win32: setup
	cmake -S . -B $(WIN32) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
	    -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(WIN32) -j $(JOBS)

test: test-native test-asan test-fuzz test-win32

test-native: native
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

# The unit tests again, under AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN := $(BUILD)/asan
asan: setup
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DVARNHOLT_SANITIZE=ON >/dev/null
	cmake --build $(ASAN) -j $(JOBS)

test-asan: asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

# libFuzzer over the whole life of the module, from the checked-in seeds.
# `make test` runs it for a minute; `make fuzz` for FUZZ_SECONDS on every core.
FUZZ := $(BUILD)/fuzz
FUZZ_SECONDS := 1800
fuzz-build: setup
	CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_FUZZ=ON >/dev/null
	cmake --build $(FUZZ) -j $(JOBS)

test-fuzz: fuzz-build
	bash tests/fuzz/run.sh $(FUZZ) 60 1

fuzz: fuzz-build
	bash tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS) $(JOBS)

# Every prefix the tests use, each a Windows version of its own, with a
# wineserver kept running for each.
test-win32: win32
	bash tests/wine/with-wineserver.sh $$(cat $(WIN32)/wine-prefixes.txt) -- \
	    ctest --test-dir $(WIN32) --output-on-failure -j $(JOBS)

# A flight replayed in accelerated time, with the real DLL in the stand-in
# simulator under Wine. Everything it writes stays in build/demo/.
DEMO := $(BUILD)/demo
demo: win32
	@mkdir -p $(DEMO)
	@bash tests/wine/with-wineserver.sh $(DEMO)/wineprefix \
	    tests/wine/wine-run.sh $(abspath $(DEMO))/wineprefix $(WIN32)/standin.exe \
	    --generation 2004 --root $(abspath $(DEMO))/sim \
	    --settings $(abspath tools/demo/Varnholt.cfg) --clear-flights --factor 20

# The release package: build/dist/Varnholt-<version>.zip.
dist: win32
	@bash tools/dist.sh $(WIN32) $(BUILD)/dist

# Speed, as ratios measured within one run: the logic natively on the fake
# platform (an optimised build of its own), and the real DLL under Wine.
BENCH_NATIVE := $(BUILD)/bench-native
bench: win32
	cmake -S . -B $(BENCH_NATIVE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BENCH_NATIVE) -j $(JOBS) --target native_bench
	$(BENCH_NATIVE)/bench/native_bench --benchmark_color=false
	@echo
	@bash tests/wine/with-wineserver.sh $(WIN32)/wineprefix \
	    tests/wine/wine-run.sh $(abspath $(WIN32))/wineprefix $(WIN32)/wine_bench.exe
	@echo
	@bash tests/wine/check-dll.sh $(WIN32)/Varnholt.dll tests/wine/dll-imports.txt

clean:
	rm -rf $(BUILD)
