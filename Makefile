# Zelvora: `make run` starts the program, `make test` builds everything and runs
# every test. Both install what the machine lacks first (`make deps`, apt).

.PHONY: all deps build test run clean format

all: build

deps:
	@tools/install-deps.sh

build: deps
	cmake --preset windows >/dev/null
	cmake --build --preset windows --target Zelvora

test: deps
	@tools/test-all.sh

run: build
	@tools/run.sh

# Lays out every C++ file by .clang-format; `make test` fails on one that is not.
format: deps
	@tools/format.sh

# The main window on a virtual display, as build/screenshots/main.png.
.PHONY: screenshot
screenshot: deps
	@tools/screenshot.sh

# The five skin sprite sheets as PNGs, enlarged 8x without smoothing, from the
# colour table the program builds them from: build/sprites/ButtonSheet.png, ...
.PHONY: sprites
sprites: deps
	cmake --preset native >/dev/null
	cmake --build --preset native --target export_sprites
	build/native/skin/export_sprites build/sprites

# Figures for FileEncrypt/FileDecrypt on a 256 MB file: MB/s and peak memory;
# ArrayEncrypt/ArrayDecrypt in memory per path, key and buffer size (Google
# Benchmark); a wrong key's refusal at 1 MB and 1 GB; zelvora-cli's text
# commands against its file commands on the same text; Zelvora against OpenSSL
# and dd; the Windows build's speed in memory under Wine against the native
# build's; then the main window's 加密 and 解密 under Wine, the program's own
# part apart from the edit control's; format 2 against format 1 and age on a
# 512 MiB file, natively and under Wine (docs/performance.md).
.PHONY: bench
bench: deps
	cmake --preset native >/dev/null
	cmake --build --preset native --target file_bench array_bench wrongkey_bench array_timing format2_bench zelvora-cli
	cmake --preset windows >/dev/null
	cmake --build --preset windows --target array_timing format2_bench
	mkdir -p build/bench
	build/native/bench/file_bench 256 build/bench
	build/native/bench/array_bench --benchmark_min_time=0.5
	build/native/bench/wrongkey_bench
	bench/text_bench.sh build/native 200 3
	tools/bench-compare.sh build/native 512 5
	tools/bench-windows.sh build/native build/windows 3
	cmake --build --preset windows --target window_timing && tools/bench-window.sh build/windows 5
	tools/bench-format2.sh build/native 512 5 build/windows

# common/CodePage936Data.cpp, the code page 936 table of the builds without
# Windows, made again from what Windows (Wine) converts.
.PHONY: code-page-data
code-page-data: deps
	@tools/make-code-page-data.sh

# clang-tidy (the checks in .clang-tidy) over the program's portable sources.
.PHONY: tidy
tidy: deps
	@tools/tidy.sh

# The libFuzzer targets (tests/fuzz) in an optimised clang build with the
# sanitizers (build/fuzz), each run ten times as long as in `make test`, from
# the committed seeds and what earlier runs of this build found. A failure
# leaves the input that caused it in build/fuzz/tests/fuzz/ (crash-..., leak-...).
.PHONY: fuzz
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz
	ctest --preset fuzz

# The file test above 4 GiB (ctest label "large"), in a build of its own so that
# `make test` never picks it up.
.PHONY: test-large
test-large: deps
	cmake --preset native -B build/large -DZELVORA_LARGE_TESTS=ON >/dev/null
	cmake --build build/large --target cipher_large_tests -j2
	ctest --test-dir build/large -L large --output-on-failure

clean:
	rm -rf build

# The per-user installer, the portable zip, the source zip and their SHA256SUMS,
# named by the version in CMakeLists.txt: build/dist/Zelvora-VERSION-x64.msi,
# -x64.zip and -source.zip. The programs go with LICENSE.txt and
# THIRD-PARTY-NOTICES.txt (libgcrypt and libgpg-error, linked in: LGPL-2.1).
.PHONY: installer
installer: deps
	cmake --preset windows >/dev/null
	cmake --build --preset windows --target installer

# Installs, upgrades, downgrades and uninstalls that .msi in a throw-away Wine prefix.
.PHONY: test-installer
test-installer: installer
	@tools/test-installer.sh

# Two clones of HEAD, built one after the other in two temporary folders, must
# give the same Zelvora.exe, zelvora-cli.exe, .msi and both .zip, byte for byte.
.PHONY: check-reproducible
check-reproducible: deps
	@tools/check-reproducible.sh
