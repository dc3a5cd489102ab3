# The front door: `make test` sets up a fresh Debian machine, builds every
# tree and runs every test, native and under Wine. Each tree is a CMake
# preset (CMakePresets.json) and lives in build/<preset>; this file only
# drives the presets.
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

.PHONY: all setup native win32 asan fuzz-build bench-build test test-format test-native \
        test-asan test-fuzz test-win32 format demo dist bench fuzz clean help wintest-kit

all: native win32 ## the module natively and as the Windows DLL

# Each target's line comes from the text after `##` on its own rule line, so
# a new target brings its line with it (the make.Help test holds every
# .PHONY target to having one).
help: ## lists the targets, one line each
	@echo "make TARGET, where TARGET is one of:"
	@sed -n 's/^\([a-z][a-z0-9-]*\):[^#=]*## \(.*\)$$/  \1\t\2/p' $(firstword $(MAKEFILE_LIST)) | \
	    expand -t 16

setup: ## the machine's packages (apt-get on Debian 12, as root)
	@bash tools/setup.sh

# A tree is configured once, from its preset; after that its build
# reconfigures it by itself when a CMakeLists.txt changes. Configuring an
# existing tree again would pass the toolchain file again, and CMake, which
# reads it only on a tree's first configure, would warn that it went unused.
configure = cmake --preset $(1) >/dev/null || { rm -f $(BUILD)/$(1)/CMakeCache.txt; exit 1; }
build = bash tools/build.sh $(1) $(JOBS) $(2)

$(BUILD)/%/CMakeCache.txt: | setup
	@$(call configure,$*)

native: $(NATIVE)/CMakeCache.txt ## the module and its unit tests against the fake platform
	@$(call build,native)

win32: $(WIN32)/CMakeCache.txt ## the DLL, build/win32/Varnholt.dll, and the Windows test programs
	@$(call build,win32)

# The unit tests again, under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: $(BUILD)/asan/CMakeCache.txt ## the unit tests built with ASan and UBSan
	@$(call build,asan)

# libFuzzer over the whole life of the module, from the checked-in seeds.
fuzz-build: $(BUILD)/fuzz/CMakeCache.txt ## the libFuzzer target
	@$(call build,fuzz)

bench-build: $(BUILD)/bench/CMakeCache.txt ## the native benchmarks, optimised
	@$(call build,bench,native_bench)

# Every part runs, even after one fails (tools/test.sh): a line for each
# part, then each failing test once, with the parts it failed in, its
# message and the command that runs it alone, and last the verdict line,
# which names each part with its verdict. The whole output of each part
# stays in build/test-logs/. On a failure make adds its own "Error" line
# under the verdict, and ends as any failed make does.
TEST_PARTS := format native asan fuzz win32
LOGS := $(abspath $(BUILD))/test-logs
test: ## every check and test, native and under Wine; the verdict comes last
	@bash tools/test.sh $(LOGS) $(TEST_PARTS)

# The sources as .clang-format has them; `make format` rewrites them so.
test-format: setup ## the sources formatted as .clang-format has them
	@bash tools/format.sh --check

format: setup ## formats the sources
	@bash tools/format.sh

# Each ctest part leaves its results in build/test-logs/, for `make test`;
# the unit tests' parts also the list of their tests, whose commands tell
# how to run a failing one alone.
junit = --output-junit $(LOGS)/$(1).xml
unit_tests = ctest --preset $(1) -N --show-only=json-v1 > $(LOGS)/$(1)-tests.json && \
    ctest --preset $(1) -j $(JOBS) $(call junit,$(1))

test-native: native ## the unit tests
	@mkdir -p $(LOGS)
	@$(call unit_tests,native)

test-asan: asan ## the unit tests under ASan and UBSan
	@mkdir -p $(LOGS)
	@$(call unit_tests,asan)

# `make test` fuzzes for a minute; `make fuzz` for FUZZ_SECONDS on every core.
FUZZ_SECONDS := 1800
test-fuzz: fuzz-build ## a minute of fuzzing
	@bash tests/fuzz/run.sh $(BUILD)/fuzz 60 1

fuzz: fuzz-build ## fuzzing for FUZZ_SECONDS (1800) on every core
	@bash tests/fuzz/run.sh $(BUILD)/fuzz $(FUZZ_SECONDS) $(JOBS)

# Every prefix the tests use, each a Windows version of its own, with a
# wineserver kept running for each.
test-win32: win32 ## the real DLL under Wine, the package and the demo checks
	@mkdir -p $(LOGS)
	@bash tests/wine/with-wineserver.sh $$(cat $(WIN32)/wine-prefixes.txt) -- \
	    ctest --preset win32 -j $(JOBS) $(call junit,win32)
# A flight replayed in accelerated time, with the real DLL in the stand-in
# simulator under Wine. Everything it writes stays in build/demo/.
# DEMO_ARGS are more of the stand-in's options, such as
# DEMO_ARGS='--fail empty --fail-from 1:30 --fail-until 2:50' (standin --help).
DEMO := $(BUILD)/demo
DEMO_ARGS :=
demo: win32 ## a flight replayed with the real DLL in the stand-in simulator
	@mkdir -p $(DEMO)
	@bash tests/wine/with-wineserver.sh $(DEMO)/wineprefix \
	    tests/wine/wine-run.sh $(abspath $(DEMO))/wineprefix $(WIN32)/standin.exe \
	    --generation 2004 --root $(abspath $(DEMO))/root \
	    --settings $(abspath tools/demo/Varnholt.cfg) --clear-flights --factor 20 $(DEMO_ARGS)

# The release package: build/dist/Varnholt-<version>.zip, and its SHA-256.
dist: win32 ## the release package build/dist/Varnholt-<version>.zip
	@bash tools/dist.sh $(WIN32) $(BUILD)/dist

# The Windows tests as a kit for a machine of one's own:
# build/dist/Varnholt-<version>-tests.zip, whose run-tests.cmd runs them all.
wintest-kit: win32 ## the Windows test kit, build/dist/Varnholt-<version>-tests.zip
	@bash tools/wintest-kit.sh $(WIN32) $(BUILD)/dist

# Speed, as ratios measured within one run, each beside its goal: the logic
# natively on the fake platform (an optimised build of its own), and the real
# DLL under Wine (docs/performance.md).
bench: win32 bench-build ## speed, as ratios beside goals (docs/performance.md)
	@$(BUILD)/bench/bench/native_bench
	@echo
	@bash tests/wine/with-wineserver.sh $(WIN32)/wineprefix \
	    tests/wine/wine-run.sh $(abspath $(WIN32))/wineprefix $(WIN32)/wine_bench.exe
	@echo
	@echo "The DLL's size and writable data, each beside its goal, and its imports"
	@echo "(tests/wine/check-dll.sh; the allowed imports are tests/wine/dll-imports.txt):"
	@bash tests/wine/check-dll.sh $(WIN32)/Varnholt.dll tests/wine/dll-imports.txt $(WIN32)/Varnholt.map

clean: ## removes build/
	rm -rf $(BUILD)
