// Build-time helper: writes the manual page of orvanta or orvanta-ftp from the table the
// program reads its command line with.
//   orvanta-manpage PROGRAM FILE

#include <cstdio>

#include <QFile>
#include <QString>

#include "commandline/applicationdescription.h"
#include "commandline/manualpage.h"
#include "commandline/programdescription.h"
#include "orvanta-ftp/commandline.h"

// The first argument picks the description to print. With any other number of arguments the name
// stays empty and the run ends with the usage text and status 2.
int main(int argc, char **argv)
{
    const QString program = argc == 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    const Orvanta::ProgramDescription *description = nullptr;
    if (program == Orvanta::applicationDescription().name)
        description = &Orvanta::applicationDescription();
    else if (program == Orvanta::Tool::programDescription().name)
        description = &Orvanta::Tool::programDescription();
    if (!description) {
        std::fputs("usage: orvanta-manpage orvanta|orvanta-ftp FILE\n", stderr);
        return 2;
    }
    // A description is found only when there were exactly two arguments, so argv[2] exists here.
    QFile file(QString::fromLocal8Bit(argv[2]));
    const QByteArray page = Orvanta::manualPage(*description).toUtf8();
    // QFile buffers what is written, so a full disk may show only at the flush; comparing sizes
    // catches a failed or short write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(page) != page.size()
        || !file.flush()) {
        std::fprintf(stderr, "orvanta-manpage: %s: %s\n", argv[2],
            file.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
