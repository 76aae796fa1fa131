# The TCP socket link and its byte-order helpers.
target_sources(fennic_platform PRIVATE
)
