#pragma once

#include <QDataStream>
#include <QString>
#include <QTextStream>
#include <array>

// One entry of the normal-tissue tolerance table: TD5/5 and TD50/5 for one third, two thirds
// and the whole organ (index 0, 1, 2), with the tissue's parameters. In a tolerance file it is
// an item line ("item" n) and, where its labels are not the defaults, a label line ("*item" n).
class ToleranceClass
{
public:
    QString organ;
    QString endpoint;
    QString volume; // not in the file
    std::array<double, 3> TD5_5 {}; // cGy
    std::array<double, 3> TD50_5 {}; // cGy
    qint32 index = 0; // not in the file
    double abRatio = 0; // Gy
    std::array<double, 3> alpha {}; // 1/Gy
    std::array<QString, 3> TD5_comment = defaultLabels();
    std::array<QString, 3> TD50_comment = defaultLabels();
    double LateRepair = 0;
    bool useLateRepair = false;
    double unused3 = 0, unused1 = 0, unused4 = 0, unused2 = 0; // spare, carried unchanged
    double DT = 0; // Gy
    double DTk = 0;

    // Item line n (n from 1): 21 TAB-separated fields, TD values in Gy, then a line end.
    void Write(QTextStream &out, qint32 n) const;
    // Tolerance entries have no binary form: reads nothing.
    void Read(QDataStream &in);
    // Label line n: the six TD column labels under the TD columns of the item line.
    void WriteComments(QTextStream &out, qint32 n) const;

    // The two lines without their line end. A TAB or line end inside a text is written as a
    // blank, so no field moves.
    QString ItemLine(qint32 n) const;
    QString LabelLine(qint32 n) const;
    // Whether any label differs from its column's default: the label line must be written,
    // or the labels would come back as the defaults.
    bool NeedsLabelLine() const;
    // The item line and, when needed, the label line.
    void WriteEntry(QTextStream &out, qint32 n) const;

    // Fill the entry from its item line or label line n as written above (a trailing CR or LF
    // is ignored). An empty field reads as the text "0" or the number 0; a label "0" or empty
    // is its column's default. False, and the entry unchanged, when the key is not the line's
    // or the line has not 21 fields or a number field holds no finite number.
    bool ReadItemLine(const QString &line, qint32 n);
    bool ReadLabelLine(const QString &line, qint32 n);

    // "1/3", "2/3", "Whole"
    static std::array<QString, 3> defaultLabels();
};
