// bench_makedb PATH [ROWS]: a program database holding ROWS service records (1,000,000 by
// default), for timing the program itself by hand.

#include "benchdb.h"
#include "core/dm1frm.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_makedb PATH [ROWS]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "bench_makedb: %s exists\n", argv[1]);
        return 1;
    }
    BenchDb::create(path);
    BenchDb::open(path);
    BenchDb::fillServiceRecords(argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000000);
    DataModule::close();
    return 0;
}
