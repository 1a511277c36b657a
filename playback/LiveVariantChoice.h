#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// How the live screens choose among the variants of a channel's HLS master playlist: which
// address plays first and which addresses the quality menu offers, row by row. The live channel
// screen and the sports screen each have a rule of their own; both read the playlist alike.
class LiveVariantChoice
{
public:
    struct Choice
    {
        // The address to play, as it stands in the playlist (trimmed when it is played).
        QString play;
        // The addresses the quality menu offers, the play link last. Empty when the playlist had
        // no variant: the play link plays, the quality button is hidden and the menu keeps the
        // list it had.
        QStringList list;
        bool showsQualityButton() const { return !list.isEmpty(); }
        bool operator==(const Choice&) const = default;
    };

    // The variant addresses of a playlist fetched from playLink, in the order the rules count
    // them. The text is split at every "\n" only (a carriage return stays at the end of its
    // line). A variant is a line beginning with "http" that, trimmed, is an http or https
    // address, kept as it stands; or the address line after an "#EXT-X-STREAM-INF" attribute
    // line, which, when it does not begin with "http", is taken relative to the play link. A
    // variant whose attribute line names its codecs and none of them is a video codec (an
    // audio-only rendition), and that gives no resolution, is no picture quality: it is left
    // out, and so is its attribute line. When the first of the remaining attribute lines is
    // shorter than the last one, the variants are taken in reverse.
    //
    // A media playlist (one with segments, "#EXTINF" or "#EXT-X-TARGETDURATION") has no variant:
    // the play link is the stream itself.
    static QStringList variantAddresses(const QString& playlist, const QString& playLink);

    // The live channel screen's rule: the last variant plays; the menu offers it, the second
    // variant (unless it is the one playing) and the play link. With two variants: the last,
    // the first and the play link; with one: it and the play link.
    static Choice liveChoice(const QString& playlist, const QString& playLink);
    // The sports screen's rule: the second variant plays (the only one when there is one); the
    // menu offers it, the last variant when that is another one, and the play link.
    static Choice sportChoice(const QString& playlist, const QString& playLink);

    using Rule = Choice (*)(const QString& playlist, const QString& playLink);
    // Applies rule to a playlist on a worker thread, so that a long playlist never holds the
    // main thread up; done gets the choice on the main thread, unless context is destroyed
    // first.
    static void chooseInBackground(QObject* context, Rule rule, const QString& playlist, const QString& playLink,
                                   std::function<void(const Choice& choice)> done);

    // The quality menu's row labels for a list of count addresses.
    static QStringList liveMenuLabels(qsizetype count);
    static QStringList sportMenuLabels(qsizetype count);

    // Whether an address from a reply may be played: trimmed of white space and line breaks, an
    // http or https address with a host.
    static bool isPlayableAddress(const QString& address);
    // The address as it is played: white space and line breaks trimmed at both ends.
    static QString trimmedAddress(const QString& address);
};
