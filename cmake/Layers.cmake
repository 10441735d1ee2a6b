# Each layer's library sees only its own headers and those of the layers it
# links. Its include directory holds a single link, named after the layer,
# to the layer's sources: src/device finds "device/link.h" but not
# "pages/numeric.h", and neither it nor src/pages links Qt, so a source that
# reaches past its layer does not build.
function(limer_layer_headers target layer)
  set(root ${PROJECT_BINARY_DIR}/layer-headers/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
