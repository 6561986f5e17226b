# What `make graph` draws of the build's targets: the programs, the project's libraries and the
# outside libraries they link; not the tests, benchmarks, build tools or Qt Core, which every
# library links.
set(GRAPHVIZ_GRAPH_NAME "Orvanta libraries")
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "test$" "bench$" "probe$" "^orvanta_gtest" "^orvanta_testsupport$"
  "^orvanta_warnings$" "^orvanta-demo" "^GTest" "^benchmark" "^Threads" "^Wrap" "OpenGL"
  "^Qt6::Core$" "^Qt6::Platform$" "^Qt6::Test$" "^Qt::" "moc$" "rcc$" "^dl$" "^QCoro6::Coro$"
  "^/")
