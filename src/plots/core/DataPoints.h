#pragma once

#include <QList>
#include <QString>
#include <optional>

// The measured survival points of the dose-response plot (Module1::gXData, gYData) and the
// tab-separated file they are loaded from: dose in cGy, a TAB, the surviving fraction.
namespace Module1 {

constexpr int kMaxDataPairs = 200;

// The largest dose (cGy) and surviving fraction a data file may hold; a file with a value
// outside 0..these is refused.
constexpr double kMaxDataDose = 1.0e6;
constexpr double kMaxDataSurvival = 1.0e3;

struct DataPairs
{
    QList<double> x; // cGy
    QList<double> y; // surviving fraction
};

// A plain decimal number: an optional sign, digits with at most one point, an optional
// exponent, and nothing else (no blanks, "inf" or "nan"). value gets it when it is finite.
bool IsDataNumber(const QString &text, double *value = nullptr);

// The pairs of a data file's text (LF, CRLF or CR line ends), in file order, at most kMaxDataPairs.
// Lines that begin with "//", and lines whose first two fields are not both numbers, are skipped.
// Nothing when no pair was found or a pair holds a value that is not finite or out of range;
// refusedLine then gets the number (from 1) of the line holding that value, else 0.
std::optional<DataPairs> ParseDataPoints(const QString &text, int *refusedLine = nullptr);

// The open dialog's first folder: KLVData beside the application when it is a folder, else
// empty (the dialog's own default).
QString DataPointsStartFolder();

// Reads the data file at path and, when it holds pairs, replaces gXData and gYData with them
// and says how many were loaded (true). A file that holds no usable pair says so and leaves
// the points as they were; one refused for a value out of range names the line holding it. A
// file that cannot be read (missing, not a regular file) is passed over silently. The caller
// redraws the plots.
bool LoadDataPointsFile(const QString &path);

} // namespace Module1
