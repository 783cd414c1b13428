#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

class Dialogs;

// One INI file held in memory: ordered sections of sorted keys. Every change rewrites the
// whole file at once; releasing the instance writes nothing.
class clsINI {
  public:
    struct INIKey {
        QString Name;
        QString Value;
    };
    struct INISection {
        QString Name;
        QVector<INIKey> Keys;
    };

    // Save failures are reported through `dialogs` ("Could not save INI file.").
    explicit clsINI(Dialogs& dialogs);

    bool AllowSaveFile() const { return allowSaveFile_; }
    void setAllowSaveFile(bool allow) { allowSaveFile_ = allow; }
    int NumberOfSections() const { return sections_.size(); }
    int NumberOfKeys(const QString& sectionName) const;
    QString SectionName(int sectionNum) const;
    QString KeyName(const QString& sectionName, int keyNum) const;
    void setKeyName(const QString& sectionName, int keyNum, const QString& newName);
    QString FileName() const { return fileName_; }

    void SaveFile();
    void LoadINI(const QString& fileName);
    // The contents from the text of a settings file, and the text SaveFile writes; neither
    // touches the file nor FileName().
    void LoadFromText(const QString& text);
    QString FileText() const;
    void DeleteSection(const QString& sectionName);
    void DeleteKey(const QString& sectionName, const QString& keyName);
    QString ReadString(const QString& sectionName, const QString& keyName,
                       const QVariant& defaultValue = QVariant()) const;
    qint32 ReadLong(const QString& sectionName, const QString& keyName, double defaultValue) const;
    void WriteValue(const QString& sectionName, const QString& keyName, const QString& value);

    // Truth values are stored as "True" and "False".
    bool ReadBool(const QString& sectionName, const QString& keyName, bool defaultValue) const;
    void WriteBool(const QString& sectionName, const QString& keyName, bool value);
    // A setting's text as ReadBool reads it.
    static bool TruthValue(const QString& text);
    // A section's keys in file order (none when there is no such section): a reader of many
    // keys of one section takes them at once rather than looking each up.
    QVector<INIKey> Keys(const QString& sectionName) const;

  private:
    int FindSection(const QString& name) const;
    int FindKey(int section, const QString& name) const;
    int AddSection(const QString& name);
    int AddKey(int section, const QString& name, const QString& value);

    Dialogs& dialogs_;
    bool allowSaveFile_ = true;
    QString fileName_;
    QVector<INISection> sections_;
};
