#pragma once

#include <cstdio>

#include <QString>

#include "results/summary.h"

namespace olmaro::results {

// Which table olmaro --results-csv writes: a line per run, or (--questions) a line per question.
enum class CsvTable { Runs, Questions };

// olmaro --results-csv: the runs of folder that filter keeps, as the spreadsheet file, on out;
// what went wrong, and how many files were skipped, on err, in French. Returns the exit status:
// 0 done, 1 no folder set or the folder cannot be read.
int runResultsCsv(const QString& folder, const RunFilter& filter, CsvTable table, std::FILE* out,
                  std::FILE* err);

}  // namespace olmaro::results
