# Cross compiling for 64-bit Arm Linux with Debian's toolchain (g++-aarch64-linux-gnu).
# Libraries of the target (multiarch packages) are found under
# /usr/lib/aarch64-linux-gnu; programs built here run under qemu-aarch64 with the multiarch arm64 C
# runtime installed (libstdc++6:arm64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZPD_TRIPLE aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${ZPD_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZPD_TRIPLE}-g++)
set(CMAKE_STRIP ${ZPD_TRIPLE}-strip CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${ZPD_TRIPLE} /usr/lib/${ZPD_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run through QEMU's user-mode emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
