# Hubs and priority inheritance.
target_sources(fennic_kernel PRIVATE
)
