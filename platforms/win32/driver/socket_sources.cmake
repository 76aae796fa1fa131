# The TCP socket link and its byte-order helpers (declared with the packet
# utilities; linkcommunication.h names them for link code). The host-dependent
# bits come from one of two files, chosen by host.
target_sources(fennic_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/win32SocketCom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32SocketCom_setup.cpp
)
if(WIN32)
  target_sources(fennic_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/win32SocketCom_windows.cpp)
else()
  target_sources(fennic_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/win32SocketCom_posix.cpp)
endif()
