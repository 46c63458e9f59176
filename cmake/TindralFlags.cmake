# Compiler flags for our own targets. Deterministic float arithmetic: no fast-math,
# no contraction into fused multiply-adds, baseline x86-64 (no -march).
set(TINDRAL_WARNINGS -Wall -Wextra)
if(TINDRAL_WERROR)
  list(APPEND TINDRAL_WARNINGS -Werror)
endif()
add_compile_options(-ffp-contract=off -fno-fast-math)

if(TINDRAL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The thread-role checks of the cross-thread hand-overs run here as in debug builds.
  add_compile_definitions(TINDRAL_CHECK_ROLES=1)
endif()

# Applies our warning set to a target of our own (the SDK sources keep theirs).
function(tindral_warnings target)
  target_compile_options(${target} PRIVATE ${TINDRAL_WARNINGS})
endfunction()
