// Prints the id of every help topic the application's own lookup finds, one a line. Copied
// into the bin folder of an unpacked package, it reads the pages the installed application
// would read.
#include <cstdio>

#include <QCoreApplication>

#include "help/helptopic.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    for (const Orvanta::HelpTopic &topic : Orvanta::HelpTopic::all())
        std::printf("%s\n", qPrintable(topic.id));
    return 0;
}
