# Copies the generated images of at most 270,000 bytes (every format we
# ship; the larger ones only slow the fuzzer down) into a seed folder.
# cmake -DSOURCE=<generated data> -DSEEDS=<folder> -P image_seeds.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false ${SOURCE}/*)
list(FILTER files INCLUDE REGEX "\\.([dD][dD][sS]|[bB][mM][pP]|[tT][gG][aA]|[jJ][pP][eE]?[gG]|[pP][nN][gG])$")
file(MAKE_DIRECTORY ${SEEDS})
foreach(f IN LISTS files)
  file(SIZE ${f} size)
  if(size LESS_EQUAL 270000)
    string(MD5 key ${f})
    get_filename_component(name ${f} NAME)
    file(COPY_FILE ${f} ${SEEDS}/${key}_${name} ONLY_IF_DIFFERENT)
  endif()
endforeach()
