#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <stdexcept>

struct px_doc;

namespace desk::admin {

// A legacy table that cannot be read or brought over. The message is in the operator's language
// and names the file and, where known, the row and the field.
class ImportError : public std::runtime_error
{
public:
    explicit ImportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Reads the records of one Paradox table (.db) through pxlib, in file order.
class ParadoxReader
{
public:
    struct Column
    {
        QString name;
        int type = 0; // pxlib's pxf... code
        int length = 0;
        int offset = 0; // within the record
    };

    explicit ParadoxReader(const QString &path); // throws ImportError
    ~ParadoxReader();
    ParadoxReader(const ParadoxReader &) = delete;
    ParadoxReader &operator=(const ParadoxReader &) = delete;

    QString fileName() const { return m_fileName; }
    const QList<Column> &columns() const { return m_columns; }
    int rowCount() const { return m_rowCount; }
    int codePage() const { return m_codePage; }

    // Moves to the next record: false after the last one. Throws ImportError when the file ends
    // before the records its header announces.
    bool next();
    int row() const { return m_row; } // number of the current record, from 1

    // The value of a column of the current record: QString, int, double, QDate, QTime,
    // QDateTime or bool; an empty field is a null QVariant. Throws ImportError for a kind of
    // field that holds no plain value (memo, graphic, BCD ...) or a byte the code page lacks.
    QVariant value(int column) const;

    // "alfanumerico", "data", ... for the operator's messages.
    static QString typeName(int type);
    // "File Colonne.db, riga 12, campo Polizza" for the current record; the parts not given
    // are left out.
    QString place(const QString &field = QString(), bool withRow = true) const;

private:
    [[noreturn]] void fail(const QString &what) const;
    void checkStructure();
    void readHeader();
    void loadBlock();
    QString text(const Column &column, const char *data) const;

    QString m_fileName;
    QFile m_file;
    px_doc *m_doc = nullptr;
    QString m_pxMessage; // pxlib's last complaint
    QList<Column> m_columns;
    int m_rowCount = 0;
    int m_recordSize = 0;
    int m_codePage = 0;
    int m_row = 0;
    // Records are read a data block at a time: pxlib finds each block, its records come in one
    // read instead of one seek per record.
    QByteArray m_block;
    int m_blockFirst = 0; // row of the block's first record, from 1
    int m_blockRows = 0;
    std::array<QChar, 256> m_chars{}; // the code page, byte by byte; a null QChar: no character
};

} // namespace desk::admin
