# Writes OUTPUT, the page's messages.js, from the catalogues JA and EN: each
# file's text as one JavaScript string, which i18n.js reads line by line as
# the library reads the same files.
function(as_javascript_string file out)
  file(READ ${file} text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

as_javascript_string(${JA} ja)
as_javascript_string(${EN} en)
file(WRITE ${OUTPUT}
  "// Made at build time from the message catalogues (render/messages).\n"
  "\"use strict\";\n"
  "const PACHISIM_CATALOGUES = {\n  ja: ${ja},\n  en: ${en},\n};\n")
