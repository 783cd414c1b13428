#!/usr/bin/env bash
# The project's Makefile:
#   makefile.sh SOURCE_DIR BUILD_DIR
# - each target installs only the packages it needs, and only those that are missing
#   (apt-get and dpkg-query are stood in for: nothing is installed);
# - `make seed` (run by `make run`) puts the shipped files into the program folder without
#   overwriting what is there;
# - a build with nothing to do prints nothing.
set -uo pipefail
source=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A dpkg-query that reports every package installed except those named in $work/missing.
cat >"$work/dpkg-query" <<'STUB'
#!/usr/bin/env bash
package=${!#}
grep -qxF -- "$package" "$(dirname "$0")/missing" && exit 1
printf 'install ok installed'
STUB
chmod +x "$work/dpkg-query"

# What a target would install: the package names of its "install" command.
would_install() {
    make -s -C "$source" "$1" DPKG_QUERY="$work/dpkg-query" APT_GET=echo SUDO= |
        sed -n 's/^install -y -qq --no-install-recommends //p' | tr ' ' '\n' | sort
}
expect_packages() {  # TARGET INCLUDED EXCLUDED
    local got
    got=$(would_install "$1")
    for p in $2; do grep -qxF "$p" <<<"$got" || fail "make $1 does not install $p"; done
    for p in $3; do grep -qxF "$p" <<<"$got" && fail "make $1 installs $p, which it does not need"; done
}

# On a fresh machine (nothing installed) each target brings what it needs and no more.
printf '%s\n' cmake g++ qt6-base-dev libpugixml-dev qt6-qpa-plugins xvfb tidy clang \
    libclang-rt-14-dev clang-format >"$work/missing"
expect_packages deps-run "cmake g++ qt6-base-dev libpugixml-dev qt6-qpa-plugins" \
    "xvfb tidy clang libclang-rt-14-dev clang-format"
expect_packages deps-test "cmake qt6-base-dev xvfb tidy" "clang libclang-rt-14-dev clang-format"
expect_packages deps-fuzz "cmake clang libclang-rt-14-dev" "tidy clang-format"
expect_packages deps-format "clang-format" "cmake clang tidy"

# Only what is missing is installed, and nothing at all when nothing is missing.
printf '%s\n' tidy >"$work/missing"
[ "$(would_install deps-test)" = "tidy" ] || fail "make deps-test installs more than the missing tidy"
: >"$work/missing"
output=$(make -s -C "$source" deps-test DPKG_QUERY="$work/dpkg-query" APT_GET=echo SUDO=)
[ -z "$output" ] || fail "make deps-test with nothing missing says: $output"

# The program folder: the user's catalog and formats.ini stay as they are, missing files come.
folder="$work/build/bin"
mkdir -p "$folder"
echo "the user's catalog" >"$folder/Sample.xml"
echo "the user's answers" >"$folder/formats.ini"
for round in 1 2; do
    make -s -C "$source" seed BUILD="$work/build" || fail "make seed failed (round $round)"
done
[ "$(cat "$folder/Sample.xml")" = "the user's catalog" ] || fail "make seed overwrote Sample.xml"
[ "$(cat "$folder/formats.ini")" = "the user's answers" ] || fail "make seed overwrote formats.ini"
(cd "$source/examples" && find . -type f) | while read -r file; do
    [ -f "$folder/$file" ] || echo "$file"
done >"$work/unseeded"
[ -s "$work/unseeded" ] && fail "make seed left out: $(tr '\n' ' ' <"$work/unseeded")"
cmp -s "$source/examples/Formats/FLAC.bmp" "$folder/Formats/FLAC.bmp" ||
    fail "make seed did not copy the Formats icons"

# A build of this (built) folder has nothing to do, and says nothing.
output=$(make --no-print-directory -C "$source" build BUILD="$build" JOBS=2 2>&1) || fail "make build failed: $output"
[ -z "$output" ] || fail "a build with nothing to do printed $(wc -l <<<"$output") lines:
$output"

[ "$failures" = 0 ] && echo "all Makefile checks passed"
exit "$failures"
