#pragma once

#include <cstdlib>
#include <cstring>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace Orvanta::Bench {

/// The main function of a Google Benchmark program. An argument that starts with
/// @p sizeOption (such as "--lines=") sets @p size, to shrink the input for a quick smoke
/// run; every other argument goes to Google Benchmark. Returns the exit status.
inline int runBenchmarks(int argc, char **argv, const char *sizeOption, int &size)
{
    const std::size_t optionLength = std::strlen(sizeOption);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], sizeOption, optionLength) == 0) {
            size = std::atoi(argv[i] + optionLength);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace Orvanta::Bench
