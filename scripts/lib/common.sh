# Shared by the scripts: the Debian packages Kalvora needs and the build.
KALVORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
KALVORA_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql
    qt6-image-formats-plugins qtkeychain-qt6-dev libcurl4-openssl-dev libsqlite3-dev libbenchmark-dev
    fonts-liberation fonts-dejavu-core postgresql python3-aiosmtpd poppler-utils xvfb xauth openssl
    desktop-file-utils shared-mime-info)
# The benchmarks' own desktop with accessibility: a session bus, the accessibility bus and registry.
KALVORA_BENCH_PACKAGES=(dbus-daemon at-spi2-core)

# install_packages [more packages...]
# Installs those of Kalvora's packages and the ones named that are missing (apt-get, as root or
# through sudo).
install_packages() {
    local missing=()
    for p in "${KALVORA_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build_kalvora <folder> <build type> [extra cmake options...]
build_kalvora() {
    local dir="$1" type="$2"
    shift 2
    cmake -S "$KALVORA_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
    cmake --build "$dir" --parallel "${KALVORA_JOBS:-$(nproc)}"
}
