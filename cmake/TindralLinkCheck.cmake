# Every static library of the project links on its own. For each one a tiny program takes
# the library whole (every object in it, not only what a caller happens to reach) and
# links nothing else but what that library declares it depends on. A symbol a library uses
# without declaring where it comes from then fails the build of link-alone-LIBRARY, naming
# the library; CTest lists each program as LinksAlone.LIBRARY.

# The static library targets defined in dir and below it.
function(tindral_static_libraries dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    tindral_static_libraries(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(tindral_link_alone_checks)
  tindral_static_libraries(${PROJECT_SOURCE_DIR} libraries)
  set(main ${PROJECT_BINARY_DIR}/link-alone/main.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT "// Links one library whole and its declared dependencies.\nint main() { return 0; }\n")
  foreach(library ${libraries})
    add_executable(link-alone-${library} ${main})
    target_link_libraries(link-alone-${library} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
    set_target_properties(link-alone-${library} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/link-alone)
    add_test(NAME LinksAlone.${library} COMMAND link-alone-${library})
  endforeach()
endfunction()
