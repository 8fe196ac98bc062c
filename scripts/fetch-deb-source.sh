#!/usr/bin/env bash
# Usage: fetch-deb-source.sh DEST PACKAGE...
#
# Fetches and unpacks the Debian source package of each PACKAGE into DEST (as
# DEST/<source>-<upstream version>/, the way `apt-get source` names it) and prints one line per
# package: its name, its version and the folder. A package whose .dsc of the candidate version is
# already in DEST is not fetched again.
#
# The machine's apt set-up stays as it is: this script keeps its own sources list, with a deb-src
# entry for every deb entry that apt uses now, and its own state and cache under
# $FETCH_DEB_SOURCE_APT_DIR (default DEST/.apt).
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 DEST PACKAGE..." >&2
    exit 2
fi
dest=$1
shift
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
apt_dir=${FETCH_DEB_SOURCE_APT_DIR:-$dest/.apt}

if ! command -v dpkg-source >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends dpkg-dev
fi

mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/archives/partial"

# One-line entries: every "deb" line becomes a "deb-src" line, options and all.
{
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] || continue
        sed -nE 's/^[[:space:]]*deb([[:space:]]+)/deb-src\1/p' "$list"
    done
} | sort -u >"$apt_dir/sources.list.d/derived.list"

# deb822 stanzas: each enabled stanza whose Types has "deb" is kept with Types: deb-src, its other
# fields (keys written inline included) as they are.
{
    for sources in /etc/apt/sources.list.d/*.sources; do
        [ -f "$sources" ] || continue
        awk '
            function flush() {
                if (has_deb && enabled) { printf "%s\n", stanza; print "" }
                stanza = ""; has_deb = 0; enabled = 1
            }
            BEGIN { enabled = 1 }
            /^#/ { next }
            /^[[:space:]]*$/ { flush(); next }
            tolower($1) == "types:" {
                for (i = 2; i <= NF; i++) if ($i == "deb") has_deb = 1
                stanza = stanza "Types: deb-src\n"
                next
            }
            tolower($1) == "enabled:" && tolower($2) == "no" { enabled = 0 }
            { stanza = stanza $0 "\n" }
            END { flush() }
        ' "$sources"
    done
} >"$apt_dir/sources.list.d/derived.sources"

apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list.d/none.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir"
    -o "Dir::Cache::Archives=$apt_dir/archives"
    -o "Dir::Cache::pkgcache="
    -o "Dir::Cache::srcpkgcache="
    -o "APT::Sandbox::User=root"
)

# A source whose Sources index is missing is only a warning; a package that no source has fails
# below by name.
if ! apt-get "${apt_options[@]}" -qq update >"$apt_dir/update.log" 2>&1; then
    echo "fetch-deb-source: apt-get update reported problems (see $apt_dir/update.log)" >&2
fi

cd "$dest"
for package in "$@"; do
    # The .dsc that apt would fetch names the source package and its version. Asked from a folder
    # without the files, since apt leaves out those already downloaded.
    dsc_uri=$(cd "$apt_dir" && apt-get "${apt_options[@]}" source --print-uris -qq "$package" 2>/dev/null |
        awk '{ gsub("\047", "", $1); if ($2 ~ /\.dsc$/) print $2 }' | head -n 1)
    if [ -z "$dsc_uri" ]; then
        echo "fetch-deb-source: no source package for $package" >&2
        exit 1
    fi
    source_name=${dsc_uri%%_*}
    version=${dsc_uri#*_}
    version=${version%.dsc}
    epochless=${version#*:}
    upstream=${epochless%-*}
    folder="$dest/$source_name-$upstream"
    if [ ! -f "$dest/$dsc_uri" ] || [ ! -d "$folder" ]; then
        rm -rf "$folder"
        apt-get "${apt_options[@]}" source -qq "$package" >"$apt_dir/source-$package.log" 2>&1 || {
            cat "$apt_dir/source-$package.log" >&2
            exit 1
        }
    fi
    printf '%s %s %s\n' "$source_name" "$version" "$folder"
done
