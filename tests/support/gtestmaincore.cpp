/*
 * Runs a test program under a core application, without a GUI.
 */
#include <QCoreApplication>

#include "gtestmain.h"

int main(int argc, char **argv)
{
    const Orvanta::Testing::PrivateUserFolders folders;
    QCoreApplication app(argc, argv);
    return Orvanta::Testing::runAllTests(argc, argv);
}
