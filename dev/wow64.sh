# Sourced. Lets this machine run i686 Windows programs: Wine's WoW64 mode, its 32-bit parts
# executed by qemu-user through a binfmt_misc handler that exists only while a run needs it.
#   wow64_prepare DIR    fetch qemu-i386 (bookworm-backports) and build the fault shim into DIR
#   wow64_register DIR   register the i386 handler; wow64_unregister removes it again
#   wow64_registered     true while a handler of this name exists

WOW64_HANDLER=jorvane-i386

wow64_prepare() {
  local dir=$1
  mkdir -p "$dir"
  if [ ! -x "$dir/qemu-i386" ]; then
    # bookworm's own qemu 7.2 spends most of a minute per process searching its memory map;
    # 10.x from backports does not. Fetched into private apt folders and unpacked, not installed.
    local mirror apt="$dir/apt"
    . "$(dirname "${BASH_SOURCE[0]}")/debian_mirror.sh"
    mirror=$(debian_mirror)
    rm -rf "$apt"; mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
    echo "deb $mirror bookworm-backports main" > "$apt/sources.list"
    local opts=(-o "Dir::Etc::sourcelist=$apt/sources.list" -o Dir::Etc::sourceparts=/nonexistent
                -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
                -o APT::Architectures::=amd64 -o APT::Sandbox::User=root)
    apt-get "${opts[@]}" update -qq
    (cd "$apt" && apt-get "${opts[@]}" download -qq qemu-user/bookworm-backports)
    dpkg-deb --fsys-tarfile "$apt"/qemu-user_*.deb | tar -x -C "$apt" ./usr/bin/qemu-i386
    mv "$apt/usr/bin/qemu-i386" "$dir/qemu-i386"
    rm -rf "$apt"
  fi
  local shim=$dir/trapfix/lib/i386-linux-gnu/trapfix.so src
  src=$(dirname "${BASH_SOURCE[0]}")/wow64/trapfix.c
  if [ ! -f "$shim" ] || [ "$src" -nt "$shim" ]; then
    mkdir -p "$dir/trapfix/lib/i386-linux-gnu" "$dir/trapfix/lib/x86_64-linux-gnu"
    gcc -m32 -O2 -fPIC -ffreestanding -nostdinc -fno-stack-protector -c "$src" -o "$dir/trapfix/trapfix.o"
    ld -m elf_i386 -shared -o "$shim" "$dir/trapfix/trapfix.o" /lib/i386-linux-gnu/libc.so.6
    # The preload names $LIB, so 64-bit processes started from a 32-bit one find a harmless twin.
    echo 'void trapfix_unused(void) {}' | gcc -shared -fPIC -x c -o "$dir/trapfix/lib/x86_64-linux-gnu/trapfix.so" -
  fi
}

wow64_register() {
  local dir=$1
  [ -e /proc/sys/fs/binfmt_misc/register ] || mount -t binfmt_misc none /proc/sys/fs/binfmt_misc
  [ -e /proc/sys/fs/binfmt_misc/$WOW64_HANDLER ] && echo -1 > /proc/sys/fs/binfmt_misc/$WOW64_HANDLER
  # i386 ELF executables and shared objects go to qemu-i386; flag F opens the interpreter now.
  printf ':%s:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:%s:F\n' \
    "$WOW64_HANDLER" "$dir/qemu-i386" > /proc/sys/fs/binfmt_misc/register
}

wow64_registered() {
  [ -e /proc/sys/fs/binfmt_misc/$WOW64_HANDLER ]
}

wow64_unregister() {
  [ -e /proc/sys/fs/binfmt_misc/$WOW64_HANDLER ] && echo -1 > /proc/sys/fs/binfmt_misc/$WOW64_HANDLER
  return 0
}
