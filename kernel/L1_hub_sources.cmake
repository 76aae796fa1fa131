# Hubs and priority inheritance.
target_sources(fennic_kernel PRIVATE
  L1_kernel_hub_service.cpp
  L1_semaphore.cpp
  L1_port.cpp
  L1_resource.cpp
  L1_packet_pool_hub.cpp
  L1_priority_inheritance.cpp
)
