# Source collection: every folder's sources are picked up by glob, so adding a
# module is adding its files (and a line in ARCHITECTURE.md), never editing a list.

# quorvel_collect(<var> <dir>...): the .cpp and .c files directly inside each dir.
function(quorvel_collect var)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND found ${files})
  endforeach()
  list(SORT found)
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# The engine folders, in layering order.
set(QUORVEL_ENGINE_DIRS core modules factsrules fuzzy objects procedural image)
