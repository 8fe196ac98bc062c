#!/usr/bin/env bash
# Usage: fetch-deb-source.sh DEST PACKAGE...
#
# Fetches the Debian source package that each PACKAGE (a binary or a source package name) comes
# from and unpacks it into DEST/SOURCE-UPSTREAMVERSION, then prints one line per package:
# "SOURCE VERSION FOLDER". A source already unpacked at the candidate version is not fetched again.
#
# The machine's apt set-up is left as it is: the deb-src entries are derived at run time from the
# machine's own deb entries and kept, with apt's lists and downloads, in DEST/.apt
# (or $FETCH_DEB_SOURCE_APT_DIR).
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: fetch-deb-source.sh DEST PACKAGE..." >&2
    exit 2
fi
dest=$1
shift
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
state=${FETCH_DEB_SOURCE_APT_DIR:-$dest/.apt}

if ! command -v dpkg-source >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends dpkg-dev
fi

mkdir -p "$state/parts" "$state/lists/partial" "$state/archives/partial"
: >"$state/none.list"

# One-line lists: each "deb" entry becomes the same "deb-src" entry.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$list"
done | sort -u >"$state/parts/derived.list"

# deb822 files: each enabled stanza whose types include deb is repeated as a deb-src stanza.
for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] || continue
    awk '
        function emit() {
            if (deb && enabled && text != "") printf "%s\n", text
            text = ""; deb = 0; enabled = 1
        }
        BEGIN { enabled = 1 }
        /^[[:space:]]*#/ { next }
        /^[[:space:]]*$/ { emit(); next }
        tolower($1) == "types:" {
            for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1
            text = text "Types: deb-src\n"
            next
        }
        tolower($1) == "enabled:" && tolower($2) == "no" { enabled = 0 }
        { text = text $0 "\n" }
        END { emit() }
    ' "$sources"
done >"$state/parts/derived.sources"

apt_options=(
    -o "Dir::Etc::SourceList=$state/none.list"
    -o "Dir::Etc::SourceParts=$state/parts"
    -o "Dir::State::Lists=$state/lists"
    -o "Dir::Cache=$state"
    -o "Dir::Cache::Archives=$state/archives"
    -o "Dir::Cache::pkgcache="
    -o "Dir::Cache::srcpkgcache="
    -o "APT::Sandbox::User=root"
)

if ! apt-get "${apt_options[@]}" -qq update >"$state/update.log" 2>&1; then
    echo "fetch-deb-source: apt-get update had problems, see $state/update.log" >&2
fi

# Newest version first; a version that the mirror no longer serves (a source index can name a
# newer one than its pool holds) gives way to the next.
versions_of() {
    apt-cache "${apt_options[@]}" showsrc "$1" 2>/dev/null |
        awk '/^Package:/ { name = $2 } /^Version:/ { print name, $2 }' | sort -u |
        while read -r name version; do
            printf '%s %s\n' "$name" "$version"
        done | sort -k2,2 -V -r
}

for package in "$@"; do
    found=""
    source=""
    while read -r source version; do
        [ -n "$source" ] || continue
        upstream=${version#*:}
        upstream=${upstream%-*}
        folder=$dest/$source-$upstream
        stamp=$folder/.fetched-version
        if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
            found=yes
            break
        fi
        # Unpacked aside first, so that a failed fetch leaves an older source in place.
        scratch=$state/unpack
        rm -rf "$scratch"
        mkdir -p "$scratch"
        if (cd "$scratch" && apt-get "${apt_options[@]}" --only-source source -qq \
            "$source=$version") >"$state/$source.log" 2>&1 &&
            [ -d "$scratch/$source-$upstream" ]; then
            rm -rf "$folder"
            mv "$scratch/$source-$upstream" "$folder"
            echo "$version" >"$stamp"
            rm -rf "$scratch"
            found=yes
            break
        fi
    done < <(versions_of "$package")
    if [ -z "$found" ]; then
        echo "fetch-deb-source: no source package of $package could be fetched" >&2
        if [ -n "$source" ] && [ -f "$state/$source.log" ]; then cat "$state/$source.log" >&2; fi
        exit 1
    fi
    echo "$source $version $folder"
done
