# cmake -DICONV=... -DOUTPUT=... -P embed.cmake: writes the source file behind message_files.h.

# Sets VARIABLE to the escapes of a string literal that holds FILE in code page 437 with CR LF.
function(dos_literal variable file)
  execute_process(COMMAND ${ICONV} -f UTF-8 -t CP437 ${file} OUTPUT_FILE ${OUTPUT}.tmp
                  COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${OUTPUT}.tmp hex HEX)
  file(REMOVE ${OUTPUT}.tmp)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escapes ${hex})
  string(REPLACE "\\x0d" "" escapes ${escapes})
  string(REPLACE "\\x0a" "\\r\\n\"\n    \"" escapes ${escapes})
  set(${variable} ${escapes} PARENT_SCOPE)
endfunction()

dos_literal(messages QXL.MSG)
dos_literal(help QXLH.MSG)
file(WRITE ${OUTPUT} "// Made by messages/embed.cmake.
#include \"message_files.h\"

constinit const std::string_view message_files::kMessages =
    \"${messages}\";

constinit const std::string_view message_files::kHelp =
    \"${help}\";
")
