# Writes SITE/sw.js from TEMPLATE: @VERSION@ becomes a digest of the cached
# FILES (the page's names, relative to SITE) and @FILES@ their list, so a
# changed build replaces the whole cache at once.
set(digests "")
set(names "")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  string(APPEND names "  \"./${file}\",\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 VERSION)
set(FILES "${names}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
