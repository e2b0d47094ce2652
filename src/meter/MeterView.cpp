/*
 * Predicts what the meter will show for each channel-list row by building the row's frame with the
 * upload's builders and reading the record back. MeterFindings walks the satellite slots, then the
 * transponder slots, then the polarisation names. A RowFindings made for each row appends to one
 * shared vector, and CheckTransponder returns each channel it sends so that later transponders of
 * the same satellite can be matched against it. Sent name bytes are mapped back from Windows-1254
 * and stripped of pad blanks before they are compared, and names in finding text are quoted with
 * control characters escaped.
 */
#include "MeterView.h"

#include "ChannelFields.h"
#include "ListFrames.h"
#include "Utf.h"
#include "codepage.h"

#include <algorithm>
#include <cstdio>

namespace vorlek {
namespace {

// Drops only trailing blanks, the padding of a fixed-size name record; leading blanks and other
// whitespace stay.
std::u16string TrimmedRight(std::u16string text) {
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    return text;
}

// The letters the meter shows for a name's record bytes, read back by ShownName.
std::u16string ShownLetters(const std::string& shown) {
    std::u16string letters;
    for (const char c : shown)
        letters += static_cast<char16_t>(FromWindows1254(static_cast<unsigned char>(c)));
    // Trimmed so that pad blanks never count as a difference from the stored name.
    return TrimmedRight(letters);
}

// In double quotes, with control characters written as \xNN: a name read from a
// file must not steer the terminal it is printed on.
std::string Quoted(std::u16string_view text) {
    std::string out = "\"";
    // Walks code points, not UTF-16 units, so a surrogate pair is written as one UTF-8 character.
    ForEachUtf16CodePoint(text, [&](char32_t c) {
        if (store::IsControlCharacter(c)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            out += escaped;
            return;
        }
        // A quote or backslash inside the name is escaped so that the closing quote stays
        // unambiguous.
        if (c == '"' || c == '\\')
            out += '\\';
        AppendUtf8(out, c);
    });
    return out + '"';
}

// Collects one row's findings into a shared vector, which must outlive it; each call appends zero
// or more findings stamped with the row's kind, slot and presence.
class RowFindings {
public:
    RowFindings(std::vector<MeterFinding>& out, bool transponder, std::int32_t slot, bool present)
        : out_(out), transponder_(transponder), slot_(slot), present_(present) {}

    void Name(const std::optional<std::u16string>& stored, std::size_t storedBytes,
              const std::string& shown, const std::string& shownByDefault) {
        // Both sides are trimmed, so a stored "AB  " against a sent "AB" is no difference.
        const std::u16string sent = ShownLetters(shown);
        if (sent != TrimmedRight(stored.value_or(u""))) {
            // DefaultName wins when the builder sent exactly what it sends for no name; otherwise
            // a stored name with more Windows-1254 bytes than were sent, say 20 against 12, was
            // cut, and anything else is changed letters.
            const Difference d = shown == shownByDefault      ? Difference::DefaultName
                                 : storedBytes > shown.size() ? Difference::CutName
                                                              : Difference::ChangedLetters;
            std::string text =
                Stored(stored ? Quoted(*stored) : "NULL") + " is sent as " + Quoted(sent);
            if (d == Difference::CutName)
                text += " (cut to " + std::to_string(shown.size()) + " letters)";
            Add(SentField::Descr, d, std::move(text)).sentName = sent;
            if (d == Difference::DefaultName)
                return; // the control that leads it is why, and nothing of it is sent
        }
        // Another program wrote it: the editor would not have taken it, and a NUL cuts the
        // name short in other programs that read the file.
        const std::u16string name = stored.value_or(u"");
        // The position is the first control character's UTF-16 index counted from 1, so "A\x01B"
        // reports letter 2.
        const auto control = std::find_if(name.begin(), name.end(),
                                          [](char16_t c) { return store::IsControlCharacter(c); });
        if (control != name.end())
            Add(SentField::Descr, Difference::ControlCharacter,
                Quoted(name) + " holds a control character at letter " +
                    std::to_string(control - name.begin() + 1))
                .sentName = sent;
    }

    void Number(SentField field, const std::optional<std::int32_t>& stored, std::int32_t sent) {
        // Only a stored value equal to the sent one stays silent; a present but different value
        // counts as clamped, and a NULL as NullNumber.
        if (stored && *stored == sent)
            return;
        Add(field, stored ? Difference::Clamped : Difference::NullNumber,
            StoredNumber(stored) + " is sent as " + std::to_string(sent))
            .sentNumber = sent;
    }

    void Polarisation(const std::optional<std::int32_t>& stored, bool sentFlag,
                      const std::set<std::int32_t>& ids) {
        // A known ID stays silent whatever flag it gives; a name that disagrees with that flag is
        // reported by CheckPolarisations.
        if (stored && ids.count(*stored))
            return;
        std::string text = StoredNumber(stored) + " is sent as " + FlagLetter(sentFlag);
        if (stored)
            text += ": T_PolType has no ID " + std::to_string(*stored);
        MeterFinding& f =
            Add(SentField::Polarisation,
                stored ? Difference::UnknownPolarisation : Difference::NullNumber, std::move(text));
        f.sentNumber = sentFlag ? 1 : 0;
        f.sentFlag = sentFlag;
    }

    void SameChannel(std::int32_t sameAs, const ShownTransponder& sent) {
        MeterFinding& f = Add(SentField::Duplicate, Difference::SameChannel,
                              "the same channel as ID=" + std::to_string(sameAs) + " (" +
                                  std::to_string(sent.frequency) + " MHz, " +
                                  FlagLetter(sent.polarisationFlag) + ")");
        f.sameAs = sameAs;
        f.sentNumber = sent.frequency;
        f.sentFlag = sent.polarisationFlag;
    }

    void Empty(const ShownTransponder& sent) {
        const std::u16string name = ShownLetters(sent.name);
        MeterFinding& f =
            Add(SentField::Descr, Difference::EmptyTransponder,
                "an empty transponder (no name, no numbers) is sent as " + Quoted(name) + ", " +
                    std::to_string(sent.frequency) + " MHz " + FlagLetter(sent.polarisationFlag) +
                    ", " + std::to_string(sent.symbolRate) + " kS/s");
        f.sentName = name;
    }

private:
    // For a row absent from the list, the value is replaced by "a missing row", whatever it held.
    std::string Stored(std::string value) const { return present_ ? value : "a missing row"; }
    std::string StoredNumber(const std::optional<std::int32_t>& stored) const {
        return Stored(stored ? std::to_string(*stored) : "NULL");
    }

    // The returned reference lives only until the next Add, since emplace_back may move the
    // vector's elements; callers fill it at once.
    MeterFinding& Add(SentField field, Difference d, std::string text) {
        MeterFinding& f = out_.emplace_back();
        f.transponder = transponder_;
        f.slot = slot_;
        f.field = field;
        f.difference = d;
        f.missingRow = !present_;
        f.text = std::move(text);
        return f;
    }

    std::vector<MeterFinding>& out_;
    bool transponder_;
    std::int32_t slot_;
    bool present_;
};

void CheckSatellite(std::vector<MeterFinding>& out, std::int32_t slot,
                    const channels::Satellite& row) {
    const std::string bytes = Utf16ToWindows1254(row.name.value_or(u""));
    const RecordFrame frame = SatelliteFrame(slot, row);
    // A default Satellite has no name, so this frame shows what the builder sends for a missing
    // name in this slot, which is the test for DefaultName.
    const RecordFrame byDefault = SatelliteFrame(slot, channels::Satellite{});
    RowFindings(out, false, slot, row.present)
        .Name(row.name, bytes.size(), ShownName(&frame[kRecordAt], kSatNameSize),
              ShownName(&byDefault[kRecordAt], kSatNameSize));
}

// A row left without a name and numbers (a fill leaves the rows it does not write so): one
// thing to say, and no channel, so that several such rows are not one channel said again.
bool IsEmptyTransponder(const channels::Transponder& row) {
    // A missing row is never empty here, so it is checked field by field instead.
    return row.present && row.name.value_or(u"").empty() && !row.frequency && !row.polarisation &&
           !row.symbolRate;
}

// Returns what the meter gets, or nothing for an empty transponder.
std::optional<ShownTransponder> CheckTransponder(std::vector<MeterFinding>& out, std::int32_t slot,
                                                 const channels::Transponder& row,
                                                 const std::set<std::int32_t>& ids,
                                                 const std::vector<ShownTransponder>& earlier,
                                                 const std::vector<std::int32_t>& earlierIds) {
    const std::string bytes = Utf16ToWindows1254(row.name.value_or(u""));
    const RecordFrame frame = TransponderFrame(slot, row);
    // Only the name is dropped, so the default name compared is the one the builder gives this
    // slot.
    channels::Transponder unnamed = row;
    unnamed.name.reset();
    const RecordFrame byDefault = TransponderFrame(slot, unnamed);
    // The numbers read back here come after the builder's defaults and clamps, and so do all the
    // comparisons below.
    const ShownTransponder sent = ShownTPRecord(&frame[kRecordAt]);

    RowFindings findings(out, true, slot, row.present);
    if (IsEmptyTransponder(row)) {
        findings.Empty(sent);
        // Empty rows return nothing, so they never join the satellite's channels and never trigger
        // SameChannel.
        return std::nullopt;
    }
    findings.Name(row.name, bytes.size(), sent.name, ShownTPRecord(&byDefault[kRecordAt]).name);
    findings.Number(SentField::Frequency, row.frequency, sent.frequency);
    findings.Polarisation(row.polarisation, sent.polarisationFlag, ids);
    findings.Number(SentField::SymbolRate, row.symbolRate, sent.symbolRate);
    // Matches on the sent frequency and flag, so two rows that differ only before clamping still
    // collide; the break reports only the first earlier match.
    for (std::size_t j = 0; j < earlier.size(); ++j) {
        if (earlier[j].frequency == sent.frequency &&
            earlier[j].polarisationFlag == sent.polarisationFlag) {
            findings.SameChannel(earlierIds[j], sent);
            break;
        }
    }
    return sent;
}

// The flag the meter gets for transponders of polarisation `id`, as the upload builds it.
bool SentFlagOf(std::int32_t id) {
    channels::Transponder tp;
    tp.present = true;
    // Frequency and symbol rate are fixed, so only the polarisation ID can change the flag.
    tp.frequency = kMinFrequency;
    tp.polarisation = id;
    tp.symbolRate = kMinSymbolRate;
    const RecordFrame frame = TransponderFrame(0, tp);
    return ShownTPRecord(&frame[kRecordAt]).polarisationFlag;
}

// A polarisation the editor offers by a name that says the other one: each transponder the
// user gives it goes out as the polarisation its name does not say.
void CheckPolarisations(std::vector<MeterFinding>& out,
                        const std::vector<channels::Polarisation>& polarisations) {
    for (const channels::Polarisation& p : polarisations) {
        const auto vertical = NamedVertical(p.name);
        const bool sent = SentFlagOf(p.id);
        // Names that say neither or both polarisations, and names that agree with the sent flag,
        // give no finding.
        if (!vertical || *vertical == sent)
            continue;
        MeterFinding& f = out.emplace_back();
        f.polarisation = true;
        f.slot = p.id;
        f.difference = Difference::OtherPolarisation;
        f.sentName = p.name;
        f.sentFlag = sent;
        f.text = Quoted(p.name) + " is sent as " + FlagLetter(sent) + ", the other polarisation";
    }
}

} // namespace

std::optional<bool> NamedVertical(std::u16string_view name) {
    bool horizontal = false, vertical = false;
    std::u16string word;
    // Folds the finished word into the flags and starts a new one; a word counts only when it
    // matches whole, so "verticals" counts for neither.
    const auto endWord = [&] {
        horizontal = horizontal || word == u"horizontal" || word == u"yatay";
        vertical = vertical || word == u"vertical" || word == u"dikey";
        word.clear();
    };
    // Only ASCII letters and the Turkish İ and ı build words; any other character, including other
    // non-ASCII letters, ends the current word.
    for (const char16_t c : name) {
        if (c >= u'a' && c <= u'z')
            word += c;
        else if (c >= u'A' && c <= u'Z')
            word += static_cast<char16_t>(c - u'A' + u'a');
        else if (c == u'İ' || c == u'ı') // Turkish capitals: DİKEY
            word += u'i';
        else
            endWord();
    }
    endWord();
    // Covers both neither and both: "Dikey" gives true, while "H/V vertical horizontal" gives
    // nothing.
    if (horizontal == vertical)
        return std::nullopt;
    return vertical;
}

std::vector<MeterFinding> MeterFindings(const channels::ChannelList& list) {
    std::vector<MeterFinding> out;
    for (std::int32_t s = 0; s < kSatSlots; ++s)
        CheckSatellite(out, s, list.SatelliteAt(s));
    const std::set<std::int32_t> ids = list.PolarisationIds();
    // The satellite's channels sent so far, and their IDs.
    std::vector<ShownTransponder> ofSatellite;
    std::vector<std::int32_t> ofSatelliteIds;
    for (std::int32_t t = 0; t < kTPSlots; ++t) {
        // A key of 1 starts a new satellite's transponders, so the previous satellite's channels
        // are forgotten.
        if (TPKey(t) == 1) {
            ofSatellite.clear();
            ofSatelliteIds.clear();
        }
        if (const auto sent =
                CheckTransponder(out, t, list.TransponderAt(t), ids, ofSatellite, ofSatelliteIds)) {
            ofSatellite.push_back(*sent);
            // The ID kept beside each channel is its key, which SameChannel reports as the earlier
            // transponder.
            ofSatelliteIds.push_back(TPKey(t));
        }
    }
    CheckPolarisations(out, list.Polarisations());
    return out;
}

std::string_view TableOf(const MeterFinding& finding) {
    // Checked first because polarisation findings leave transponder false and would otherwise read
    // as T_SatList.
    if (finding.polarisation)
        return "T_PolType";
    return finding.transponder ? "T_TPList" : "T_SatList";
}

std::string_view FieldNameOf(SentField field) {
    switch (field) {
    case SentField::Descr:
        return "Descr";
    case SentField::Frequency:
        return "Frequency";
    case SentField::Polarisation:
        return "Polarisation";
    case SentField::SymbolRate:
        return "SymbolRate";
    case SentField::Duplicate:
        return "duplicate";
    }
    // Reached only for a value outside the enum, giving an empty name.
    return {};
}

const char* FlagLetter(bool flag) {
    return flag ? "V" : "H";
}

} // namespace vorlek
