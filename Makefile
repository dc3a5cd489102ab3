# The front door: `make test` sets up a fresh Debian machine, builds both
# builds and runs every test, native and under Wine.
SHELL := /bin/bash
BUILD := build
NATIVE := $(BUILD)/native
WIN32 := $(BUILD)/win32
JOBS := $(shell nproc 2>/dev/null || echo 2)
# Builds show one line when they did something, and their log when they fail
# (tools/build.sh); `make V=1 ...` shows them whole.
V := 0
export VARNHOLT_V := $(V)
MAKEFLAGS += --no-print-directory

.PHONY: all setup native win32 asan fuzz-build test test-native test-asan test-fuzz test-win32 \
        demo dist bench fuzz clean

all: native win32

setup:
	@bash tools/setup.sh

# A tree is configured once; after that its build reconfigures it by itself
# when a CMakeLists.txt changes. Configuring an existing tree again with
# -DCMAKE_TOOLCHAIN_FILE would earn a warning that the variable went unused,
# since CMake reads the toolchain file only on a tree's first configure.
configure = cmake -S . -B $(1) $(2) >/dev/null || { rm -f $(1)/CMakeCache.txt; exit 1; }
build = bash tools/build.sh $(1) $(JOBS) $(2)

$(NATIVE)/CMakeCache.txt: | setup
	@$(call configure,$(NATIVE),-DCMAKE_BUILD_TYPE=Debug)
native: $(NATIVE)/CMakeCache.txt
	@$(call build,$(NATIVE))

$(WIN32)/CMakeCache.txt: | setup
	@$(call configure,$(WIN32),-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release)
win32: $(WIN32)/CMakeCache.txt
	@$(call build,$(WIN32))

# Every part runs, even after one fails; the last line names each part with
# its verdict, and the exit status is non-zero when any part failed.
TEST_PARTS := native asan fuzz win32
test:
	@verdicts=(); failed=0; \
	for part in $(TEST_PARTS); do \
	    if $(MAKE) test-$$part; then verdicts+=("$$part ok"); \
	    else verdicts+=("$$part FAILED"); failed=1; fi; \
	done; \
	summary=$$(IFS=,; echo "$${verdicts[*]}" | sed 's/,/, /g'); \
	if [ $$failed -eq 0 ]; then echo "make test: $$summary — PASSED"; \
	else echo "make test: $$summary — FAILED"; exit 1; fi

test-native: native
	@ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS)

# The unit tests again, under AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN := $(BUILD)/asan
$(ASAN)/CMakeCache.txt: | setup
	@$(call configure,$(ASAN),-DCMAKE_BUILD_TYPE=Debug -DVARNHOLT_SANITIZE=ON)
asan: $(ASAN)/CMakeCache.txt
	@$(call build,$(ASAN))

test-asan: asan
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

# libFuzzer over the whole life of the module, from the checked-in seeds.
# `make test` runs it for a minute; `make fuzz` for FUZZ_SECONDS on every core.
FUZZ := $(BUILD)/fuzz
FUZZ_SECONDS := 1800
$(FUZZ)/CMakeCache.txt: | setup
	@CXX=clang++ $(call configure,$(FUZZ),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_FUZZ=ON)
fuzz-build: $(FUZZ)/CMakeCache.txt
	@$(call build,$(FUZZ))

test-fuzz: fuzz-build
	@bash tests/fuzz/run.sh $(FUZZ) 60 1

fuzz: fuzz-build
	@bash tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS) $(JOBS)

# Every prefix the tests use, each a Windows version of its own, with a
# wineserver kept running for each.
test-win32: win32
	@bash tests/wine/with-wineserver.sh $$(cat $(WIN32)/wine-prefixes.txt) -- \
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

# The release package: build/dist/Varnholt-<version>.zip, and its SHA-256.
dist: win32
	@bash tools/dist.sh $(WIN32) $(BUILD)/dist

# Speed, as ratios measured within one run, each beside its goal: the logic
# natively on the fake platform (an optimised build of its own), and the real
# DLL under Wine (docs/performance.md).
BENCH_NATIVE := $(BUILD)/bench-native
$(BENCH_NATIVE)/CMakeCache.txt: | setup
	@$(call configure,$(BENCH_NATIVE),-DCMAKE_BUILD_TYPE=Release)
bench: win32 $(BENCH_NATIVE)/CMakeCache.txt
	@$(call build,$(BENCH_NATIVE),native_bench)
	@$(BENCH_NATIVE)/bench/native_bench --benchmark_color=false
	@echo
	@bash tests/wine/with-wineserver.sh $(WIN32)/wineprefix \
	    tests/wine/wine-run.sh $(abspath $(WIN32))/wineprefix $(WIN32)/wine_bench.exe
	@echo
	@bash tests/wine/check-dll.sh $(WIN32)/Varnholt.dll tests/wine/dll-imports.txt

clean:
	rm -rf $(BUILD)
