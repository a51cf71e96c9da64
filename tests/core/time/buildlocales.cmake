# Builds the Italian and German UTF-8 locales into the folder OUT, once.
#   cmake -DOUT=<folder> -P buildlocales.cmake
foreach(_locale it_IT de_DE)
  set(_dir "${OUT}/${_locale}.UTF-8")
  if(NOT EXISTS "${_dir}/LC_CTYPE")
    file(MAKE_DIRECTORY "${OUT}")
    execute_process(COMMAND localedef -i ${_locale} -f UTF-8 "${_dir}" RESULT_VARIABLE _rc ERROR_VARIABLE _err)
    # localedef ends with 1 after mere warnings; the files tell.
    if(NOT EXISTS "${_dir}/LC_CTYPE")
      message(FATAL_ERROR "localedef ${_locale}: ${_rc} ${_err}")
    endif()
  endif()
endforeach()
