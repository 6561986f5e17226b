#pragma once

#include <variant>

#include <QList>
#include <QString>
#include <QStringList>

namespace Orvanta {

/// @brief One item of a list block: the marker shown in front ("•" or a number with ".")
/// and the item's raw inline Markdown text.
struct ListItem final
{
    QString marker;
    QString text;

    friend bool operator==(const ListItem &, const ListItem &) = default;
};

/// @brief One block of a help page, as the line-oriented parser produces it. The cases are
/// heading, paragraph, list, table, quote and rule; all texts are raw inline Markdown.
struct Block final
{
    struct Heading final
    {
        int level = 1;
        QString text;
        friend bool operator==(const Heading &, const Heading &) = default;
    };
    struct Paragraph final
    {
        QString text;
        friend bool operator==(const Paragraph &, const Paragraph &) = default;
    };
    struct List final
    {
        QList<ListItem> items;
        friend bool operator==(const List &, const List &) = default;
    };
    struct Table final
    {
        QStringList headers;
        // Rows are kept as written: they may be shorter or longer than the headers.
        QList<QStringList> rows;
        friend bool operator==(const Table &, const Table &) = default;
    };
    struct Quote final
    {
        QStringList lines;
        friend bool operator==(const Quote &, const Quote &) = default;
    };
    struct Rule final
    {
        friend bool operator==(const Rule &, const Rule &) = default;
    };

    std::variant<Heading, Paragraph, List, Table, Quote, Rule> value;

    static Block heading(int level, const QString &text) { return {Heading {level, text}}; }
    static Block paragraph(const QString &text) { return {Paragraph {text}}; }
    static Block list(const QList<ListItem> &items) { return {List {items}}; }
    static Block table(const QStringList &headers, const QList<QStringList> &rows)
    {
        return {Table {headers, rows}};
    }
    static Block quote(const QStringList &lines) { return {Quote {lines}}; }
    static Block rule() { return {Rule {}}; }

    friend bool operator==(const Block &, const Block &) = default;
};

} // namespace Orvanta
