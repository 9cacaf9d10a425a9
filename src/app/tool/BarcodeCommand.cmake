# "katalog-tool barcode": draws a bar code into a PNG picture, so it needs QtGui beside the painters.
# Included where katalog_tool is defined and by the bar code tests, whichever comes first.
include_guard(GLOBAL)

# The command line every katalog-tool command reads and the streams it talks to.
add_library(katalog_tool_options STATIC ${CMAKE_CURRENT_LIST_DIR}/ToolOptions.cpp)
target_include_directories(katalog_tool_options PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(katalog_tool_options PUBLIC Qt6::Core)
katalog_warnings(katalog_tool_options)

add_library(katalog_tool_barcode STATIC ${CMAKE_CURRENT_LIST_DIR}/BarcodeCommand.cpp)
target_include_directories(katalog_tool_barcode PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(katalog_tool_barcode PUBLIC katalog_tool_options katalog_barcode Qt6::Gui Qt6::Core)
katalog_warnings(katalog_tool_barcode)
