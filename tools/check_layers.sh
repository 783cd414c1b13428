#!/bin/bash
# The layers of src/, checked on every `make test`:
#  - only src/app/ (the executable and its main window) includes headers of src/app/;
#  - a file of the core library (TAPESHELF_CORE_SOURCES) includes no header of the UI
#    library (TAPESHELF_UI_SOURCES) and no QtGui or QtWidgets header (QtGui's undo stack,
#    which needs no window, is the one exception).
# Prints each forbidden include and fails when there is one.
set -u
src=${1:-src}
status=0

# The files of one list of the sources.cmake files, one per line, relative to src/.
files_of() {
    awk -v list="$1" '
        /list\(APPEND/ { inlist = ($0 ~ list) ; next }
        inlist && /\)/ { inlist = 0; next }
        inlist { for (i = 1; i <= NF; i++) print $i }
    ' "$src"/*/sources.cmake
}

# The project headers a file includes, as written ("catalog/CatalogDocument.h").
project_includes() {
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"
}

while IFS= read -r -d '' file; do
    case "$file" in "$src"/app/*) continue ;; esac
    while read -r header; do
        case "$header" in
            app/*) echo "$file includes $header: only src/app/ uses the main window's files"
                   status=1 ;;
        esac
    done < <(project_includes "$file")
done < <(find "$src" \( -name '*.h' -o -name '*.cpp' \) -print0)

ui_headers=$(files_of TAPESHELF_UI_SOURCES | grep '\.h$')
for file in $(files_of TAPESHELF_CORE_SOURCES); do
    path="$src/$file"
    [ -f "$path" ] || continue
    while read -r header; do
        if grep -qxF "$header" <<<"$ui_headers"; then
            echo "$path includes $header: the core library uses no window code"
            status=1
        fi
    done < <(project_includes "$path")
    if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Qt(Gui|Widgets)/|Q(Widget|Action|Window|Gui|Painter|Pixmap|Image|Icon|Font)[A-Za-z]*>)' "$path" |
       grep -vE '<(QtGui/)?QUndo(Stack|Command)>'; then
        echo "$path includes a QtGui or QtWidgets header: the core library links QtCore only (and QtGui for its undo stack)"
        status=1
    fi
done
exit $status
