# Link flags of the add-on, chosen per linker: only napi_register_module_v1 is exported (a version
# script for GNU ld and lld, an exported-symbols list for Apple's ld), the static libraries' symbols
# stay local, and the C++ runtime is linked in so that the add-on needs only the C library.
include(CheckLinkerFlag)

function(zpd_linker_accepts flag out)
  string(MAKE_C_IDENTIFIER "ZPD_LINKER_${flag}" cache_name)
  check_linker_flag(CXX "${flag}" ${cache_name})
  set(${out} ${${cache_name}} PARENT_SCOPE)
endfunction()

function(zpd_addon_link_flags target)
  set(version_script "${PROJECT_SOURCE_DIR}/src/binding/exports.map")
  set(symbols_list "${PROJECT_SOURCE_DIR}/cmake/exported_symbols.txt")
  set(flags)
  zpd_linker_accepts("-Wl,--version-script=${version_script}" gnu_style)
  if(gnu_style)
    list(APPEND flags "-Wl,--version-script=${version_script}")
    zpd_linker_accepts("-Wl,--exclude-libs,ALL" exclude_libs)
    if(exclude_libs)
      list(APPEND flags "-Wl,--exclude-libs,ALL")
    endif()
    if(ZPD_STRIP)
      list(APPEND flags "-Wl,--strip-all")
    endif()
  else()
    zpd_linker_accepts("-Wl,-exported_symbols_list,${symbols_list}" apple_style)
    if(NOT apple_style)
      message(FATAL_ERROR "The linker takes neither a version script nor an exported-symbols list")
    endif()
    list(APPEND flags "-Wl,-exported_symbols_list,${symbols_list}")
    # Apple's ld wants undefined symbols declared: Node-API resolves when the add-on loads.
    list(APPEND flags "-Wl,-undefined,dynamic_lookup")
    if(ZPD_STRIP)
      list(APPEND flags "-Wl,-x" "-Wl,-S")
    endif()
  endif()
  # libstdc++ and libgcc linked in (GCC and Clang with libstdc++); not with the sanitizers, whose
  # runtimes expect the shared C++ library. The NDK's toolchain file does the same with
  # ANDROID_STL=c++_static, and Apple's libc++ is part of the system.
  if(NOT ZPD_SANITIZE AND NOT APPLE AND NOT CMAKE_SYSTEM_NAME STREQUAL "Android")
    zpd_linker_accepts("-static-libstdc++" static_cxx)
    if(static_cxx)
      list(APPEND flags -static-libstdc++ -static-libgcc)
    endif()
  endif()
  target_link_options(${target} PRIVATE ${flags})
endfunction()
