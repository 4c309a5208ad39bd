/*
 * Moves device settings between the record hrd and a form of values keyed by control name, using
 * tables that pair controls with bits and numbers of the parameter block. refresh_datas reads a
 * record into a form; check_form writes accepted values back field by field and collects the
 * controls that fail. updateSettingsPass runs one after the other on a copy of a record. enabling
 * works from the form alone.
 */
#include "intake/device_program.h"

#include "intake/service_frames.h"

namespace corvane {

namespace {

QString s(const char* name) { return QString::fromLatin1(name); }

// The control names of one SIM card, so that check_sim and show_sim serve both cards with the same
// code. check_sim leaves number alone; check_form stores it before calling check_sim.
struct SimControls {
    const char* id;
    const char* pin;
    const char* apn;
    const char* login;
    const char* password;
    const char* active;
    const char* home;  // bit 2 set
    const char* any;   // bit 2 clear
    const char* number;
};

const SimControls kSim1{"AdvEdit32", "AdvEdit21", "AdvEdit22", "AdvEdit23", "AdvEdit24",
                        "AdvOfficeCheckBox8", "AdvOfficeRadioButton14", "AdvOfficeRadioButton13", "edPhone11"};
const SimControls kSim2{"AdvEdit33", "AdvEdit16", "AdvEdit17", "AdvEdit29", "AdvEdit30",
                        "AdvOfficeCheckBox9", "AdvOfficeRadioButton16", "AdvOfficeRadioButton15", "edPhone12"};

// Entry k here, in kPhoneChecks and in the record's phones belong together, so the order must stay
// the same in all three.
const char* const kPhones[4] = {"AdvEdit36", "AdvEdit37", "AdvEdit38", "AdvEdit39"};
const char* const kPhoneChecks[4] = {"AdvOfficeCheckBox10", "AdvOfficeCheckBox11", "AdvOfficeCheckBox12",
                                     "AdvOfficeCheckBox13"};
constexpr char kHost[] = "AdvEdit18";
constexpr char kPort[] = "AdvEdit20";
constexpr char kCallOutput[] = "AdvOfficeCheckBox32";
constexpr char kCallSeconds[] = "AdvEdit79";

constexpr quint8 kSimActive = 0x01;
constexpr quint8 kSimHomeOnly = 0x04;
// The largest value five bytes can hold, 1099511627775.
constexpr qint64 kSimNumberMax = (qint64(1) << 40) - 1;

// Starts at the highest byte and shifts down to the lowest: bytes 0x58, 0x02 give 0x0258, which is
// 600.
quint32 number_at(const hrd& h, int byte, int size)
{
    quint32 v = 0;
    for (int k = size - 1; k >= 0; --k)
        v = (v << 8) | h.block[size_t(byte + k)];
    return v;
}

// Writes the low byte first and drops bits beyond size bytes, so the value must already be within
// the range its table row allows.
void put_number(hrd& h, int byte, int size, quint32 v)
{
    for (int k = 0; k < size; ++k)
        h.block[size_t(byte + k)] = quint8((v >> (8 * k)) & 0xFF);
}

// A decimal integer (blanks around it allowed), or false.
bool parse(const QString& text, qint64* v)
{
    bool ok = false;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // This filter lets signs through at any place; toLongLong then refuses text such as "1-2"
    // through ok.
    for (QChar c : t)
        if (!c.isDigit() && c != u'-' && c != u'+')
            return false;
    *v = t.toLongLong(&ok, 10);
    return ok;
}

// Reads the form and records failures in the ProgramCheck. It holds references to both, so they
// must outlive it, and it never touches the device record itself.
class Checker {
public:
    Checker(const ProgramForm& f, ProgramCheck& r) : f_(f), r_(r) {}

    // A control missing from the form reads as empty text, which number() marks as bad; ticked()
    // gives false for one.
    QString text(const char* name) const { return f_.text.value(s(name)); }
    bool ticked(const char* name) const { return f_.ticked.value(s(name)); }

    void mark(const char* name, int page)
    {
        r_.ok = false;
        r_.bad << s(name);
        r_.page = page;
    }
    // The value of a number field in [min, max], or marks it.
    bool number(const char* name, qint64 min, qint64 max, int page, qint64* v)
    {
        // On failure *v may already hold the rejected number, so callers may use it only after
        // true.
        if (parse(text(name), v) && *v >= min && *v <= max)
            return true;
        mark(name, page);
        return false;
    }

private:
    const ProgramForm& f_;
    ProgramCheck& r_;
};

void check_sim(Checker& c, const SimControls& k, sim& card)
{
    qint64 v = 0;
    if (c.number(k.id, 0, 255, kModemPage, &v))
        card.sim_id = quint8(v);
    const QString pin = c.text(k.pin);
    // An empty PIN is accepted. Any other must parse as an integer, but the text is stored as
    // typed, so the leading zeros of 0012 survive; v is only scratch here.
    if (pin.isEmpty() || parse(pin, &v))
        card.pin = pin;
    else
        c.mark(k.pin, kModemPage);
    card.apn = c.text(k.apn);
    card.login = c.text(k.login);
    card.password = c.text(k.password);
    // Clears only the two bits the form shows, so the card's other flags keep their values: 0x0D
    // with both controls unticked becomes 0x08.
    card.sim_flags = quint8(card.sim_flags & ~(kSimActive | kSimHomeOnly));
    if (c.ticked(k.active))
        card.sim_flags |= kSimActive;
    if (c.ticked(k.home))
        card.sim_flags |= kSimHomeOnly;
}

void show_sim(ProgramForm& f, const SimControls& k, const sim& card, const std::array<quint8, 5>& number)
{
    f.text[s(k.id)] = QString::number(card.sim_id);
    f.text[s(k.pin)] = card.pin;
    f.text[s(k.apn)] = card.apn;
    f.text[s(k.login)] = card.login;
    f.text[s(k.password)] = card.password;
    f.ticked[s(k.active)] = card.sim_flags & kSimActive;
    // The home and any controls come from the same bit, so exactly one of them is ticked.
    // check_sim therefore reads only home.
    f.ticked[s(k.home)] = card.sim_flags & kSimHomeOnly;
    f.ticked[s(k.any)] = !(card.sim_flags & kSimHomeOnly);
    f.text[s(k.number)] = QString::number(simNumberValue(number));
}

// Builds the byte from zero out of the set controls alone; the clear controls are not consulted. A
// bit without a row in programFlags ends up 0. With only chPoint and AdvOfficeCheckBox1 ticked,
// byte 1 becomes 0x18.
void rebuild_byte(const ProgramForm& f, hrd& h, int byte)
{
    quint8 b = 0;
    for (const ProgramFlag& flag : programFlags())
        if (flag.byte == byte && f.ticked.value(s(flag.set)))
            b |= quint8(1u << flag.bit);
    h.block[size_t(byte)] = b;
}

}  // namespace

const QVector<ProgramFlag>& programFlags()
{
    static const QVector<ProgramFlag> flags{
        {1, 7, "AdvOfficeCheckBox6", ""},
        {1, 6, "AdvOfficeRadioButton12", "AdvOfficeRadioButton11"},
        {1, 4, "chPoint", ""},
        {1, 3, "AdvOfficeCheckBox1", ""},
        {1, 1, "AdvOfficeRadioButton9", "AdvOfficeRadioButton10"},
        {1, 0, "AdvOfficeRadioButton17", "AdvOfficeRadioButton18"},
        {2, 7, "chSmena2", ""},
        {2, 6, "AdvOfficeRadioButton8", "AdvOfficeRadioButton7"},
        {2, 5, "AdvOfficeRadioButton2", "AdvOfficeRadioButton1"},
        {2, 4, "AdvOfficeCheckBox3", ""},
        {2, 3, "AdvOfficeCheckBox2", ""},
        {2, 2, "AdvOfficeCheckBox7", ""},
        {2, 1, "AdvOfficeRadioButton4", "AdvOfficeRadioButton3"},
        {2, 0, "AdvOfficeRadioButton6", "AdvOfficeRadioButton5"},
        {40, 7, "chSmena1", ""},
        {40, 6, "AdvOfficeCheckBox4", ""},
        {40, 5, "AdvOfficeCheckBox5", ""},
        {40, 4, "chSmena3", ""},
    };
    return flags;
}

// The columns are control, byte, size, minimum and maximum. check_form picks rows by index: 0 and
// 1 go before byte 7, 2 to 9 before byte 40, and the rest after it. Inserting or moving a row
// shifts these groups, so the indexes there must be changed with it.
const QVector<ProgramNumber>& programNumbers()
{
    static const QVector<ProgramNumber> numbers{
        {"AdvEdit1", 3, 2, 1, 65535},    {"AdvEdit8", 6, 1, 1, 255},
        {"AdvEdit11", 8, 2, 70, 65535},  {"AdvEdit12", 10, 2, 120, 65535}, {"AdvEdit13", 12, 2, 600, 65535},
        {"AdvEdit14", 14, 2, 30, 65535}, {"AdvEdit15", 20, 2, 30, 65535},  {"AdvEdit35", 22, 2, 10, 65535},
        {"AdvEdit34", 24, 2, 10, 65535}, {"AdvEdit10", 30, 2, 30, 65535},  {"AdvEdit3", 41, 1, 1, 255},
        {"AdvEdit4", 42, 2, 5, 10000},   {"AdvEdit2", 44, 2, 10, 65535},   {"AdvEdit6", 46, 2, 1, 65535},
        {"AdvEdit7", 50, 2, 10, 65535},  {"AdvEdit5", 54, 2, 10, 65535},
    };
    return numbers;
}

QStringList modemEdits()
{
    QStringList out{s(kHost), s(kPort)};
    for (const SimControls* k : {&kSim1, &kSim2})
        out << s(k->number) << s(k->id) << s(k->pin) << s(k->apn) << s(k->login) << s(k->password);
    for (const char* p : kPhones)
        out << s(p);
    out << s(kCallSeconds);
    return out;
}

QStringList modemChecks()
{
    QStringList out;
    for (const SimControls* k : {&kSim1, &kSim2})
        out << s(k->active) << s(k->home) << s(k->any);
    for (const char* p : kPhoneChecks)
        out << s(p);
    out << s(kCallOutput);
    return out;
}

QStringList satEdits()
{
    QStringList out;
    for (const ProgramNumber& n : programNumbers())
        out << s(n.control);
    // The multiplier shares byte 7 with the schedule, so it has no row in programNumbers and is
    // added by hand.
    out << s(kMultiplierControl);
    return out;
}

QStringList satChecks()
{
    QStringList out;
    for (const ProgramFlag& f : programFlags()) {
        out << s(f.set);
        if (*f.clear)
            out << s(f.clear);
    }
    return out;
}

qint64 simNumberValue(const std::array<quint8, 5>& bytes)
{
    quint8 raw[5];
    std::copy(bytes.begin(), bytes.end(), raw);
    return ArrToInt(raw);
}

std::array<quint8, 5> simNumberBytes(qint64 value)
{
    // IntToArr fills a plain array, hence the copy into the std::array. The lowest byte comes
    // first: 258 gives 2, 1, 0, 0, 0.
    quint8 raw[5];
    IntToArr(raw, value);
    std::array<quint8, 5> out{};
    std::copy(raw, raw + 5, out.begin());
    return out;
}

ProgramForm refresh_datas(const hrd& h)
{
    ProgramForm f;
    for (const ProgramFlag& flag : programFlags()) {
        const bool set = h.block[size_t(flag.byte)] & (1u << flag.bit);
        f.ticked[s(flag.set)] = set;
        if (*flag.clear)
            f.ticked[s(flag.clear)] = !set;
    }
    for (const ProgramNumber& n : programNumbers())
        f.text[s(n.control)] = QString::number(number_at(h, n.byte, n.size));
    // Byte 7 holds two values: 0x35 gives schedule 3 and multiplier 5. check_form packs them
    // again.
    f.sched = h.block[7] >> 4;
    f.text[s(kMultiplierControl)] = QString::number(h.block[7] & 0x0F);

    const gpr& g = h.gpr;
    f.text[s(kHost)] = g.host;
    f.text[s(kPort)] = QString::number(g.port);
    show_sim(f, kSim1, g.sim1, g.sim1_number);
    show_sim(f, kSim2, g.sim2, g.sim2_number);
    for (int k = 0; k < 4; ++k) {
        f.text[s(kPhones[k])] = g.phones[size_t(k)].number;
        f.ticked[s(kPhoneChecks[k])] = g.phones[size_t(k)].enabled;
    }
    f.ticked[s(kCallOutput)] = g.call_output != 0;
    f.text[s(kCallSeconds)] = QString::number(g.output_seconds);
    return f;
}

// The order of the checks decides the order of the bad list and which page is reported, so moving
// a check changes what the caller sees. A rejected field is marked and the checks go on.
ProgramCheck check_form(const ProgramForm& f, hrd& h)
{
    ProgramCheck r;
    Checker c(f, r);
    gpr& g = h.gpr;
    qint64 v = 0;

    if (c.number(kSim1.number, 0, kSimNumberMax, kModemPage, &v))
        g.sim1_number = simNumberBytes(v);
    if (c.number(kSim2.number, 0, kSimNumberMax, kModemPage, &v))
        g.sim2_number = simNumberBytes(v);
    if (c.text(kHost).isEmpty())
        c.mark(kHost, kModemPage);
    else
        g.host = c.text(kHost);
    // With the output unticked, the seconds field is not checked and both values become 0. With it
    // ticked, a rejected number of seconds leaves both old values in the record.
    if (!c.ticked(kCallOutput)) {
        g.call_output = 0;
        g.output_seconds = 0;
    } else if (c.number(kCallSeconds, 0, 60, kSatPage, &v)) {
        g.call_output = 1;
        g.output_seconds = quint8(v);
    }
    if (c.number(kPort, 0, 65535, kModemPage, &v))
        g.port = quint16(v);
    check_sim(c, kSim1, g.sim1);
    check_sim(c, kSim2, g.sim2);
    for (int k = 0; k < 4; ++k) {
        phone& p = g.phones[size_t(k)];
        p.enabled = c.ticked(kPhoneChecks[k]);
        const QString number = c.text(kPhones[k]);
        // A ticked phone needs a number. Without one it is marked and stored as disabled, and its
        // old number stays; an unticked phone may be empty.
        if (p.enabled && number.isEmpty()) {
            c.mark(kPhones[k], kModemPage);
            p.enabled = false;
        } else {
            p.number = number.left(phone::kPhoneLength);
        }
    }

    // Flags have no range to fail, so these bytes are written even when earlier fields were
    // rejected.
    rebuild_byte(f, h, 1);
    rebuild_byte(f, h, 2);
    const QVector<ProgramNumber>& numbers = programNumbers();
    auto store = [&](const ProgramNumber& n) {
        if (c.number(n.control, n.min, n.max, kSatPage, &v))
            put_number(h, n.byte, n.size, quint32(v));
    };
    store(numbers[0]);  // object number
    store(numbers[1]);  // byte 6
    // Both halves are written together, so a rejected multiplier also leaves the old schedule in
    // place. Schedule 3 with multiplier 5 gives 0x35.
    if (c.number(kMultiplierControl, 1, 15, kSatPage, &v))
        h.block[7] = quint8(((f.sched & 0x0F) << 4) | v);
    for (int k = 2; k < 10; ++k)  // the intervals of bytes 8 .. 30
        store(numbers[k]);
    rebuild_byte(f, h, 40);
    for (int k = 10; k < numbers.size(); ++k)
        store(numbers[k]);
    return r;
}

// Derives each state from the ticks alone, so it has to be called again whenever a governing
// control changes.
QHash<QString, bool> enabling(const ProgramForm& f)
{
    auto t = [&](const char* name) { return f.ticked.value(s(name)); };
    QHash<QString, bool> e;
    const bool level = t("chSmena1");
    for (const char* name : {"chSmena2", "chSmena3", "AdvOfficeRadioButton1", "AdvOfficeRadioButton2", "AdvEdit2",
                             "AdvEdit3", "AdvEdit4", "AdvOfficeCheckBox3"})
        e[s(name)] = level;
    // A second level below chSmena1: these two radio buttons need both it and
    // AdvOfficeRadioButton1, so a tick left under a disabled parent has no effect.
    const bool standard = level && t("AdvOfficeRadioButton1");
    e[s("AdvOfficeRadioButton5")] = standard;
    e[s("AdvOfficeRadioButton6")] = standard;
    e[s("AdvEdit5")] = level && t("AdvOfficeCheckBox3");

    const bool flow = t("AdvOfficeCheckBox4");
    for (const char* name : {"AdvOfficeCheckBox5", "AdvEdit6", "AdvEdit7"})
        e[s(name)] = flow;

    e[s("AdvEdit15")] = t("AdvOfficeCheckBox6");

    // The schedule and multiplier are open exactly when the AdvOfficeRadioButton9 and 10 pair is
    // closed.
    const bool constant = t("AdvOfficeRadioButton11");
    e[s("cbSched")] = constant;
    e[s(kMultiplierControl)] = constant;
    e[s("AdvOfficeRadioButton9")] = !constant;
    e[s("AdvOfficeRadioButton10")] = !constant;

    const bool atStop = t("AdvOfficeCheckBox2"), moving = t("AdvOfficeCheckBox7");
    // Either tick opens this shared pair, while each number field below follows its own tick.
    e[s("AdvOfficeRadioButton17")] = atStop || moving;
    e[s("AdvOfficeRadioButton18")] = atStop || moving;
    e[s("AdvEdit34")] = atStop;
    e[s("AdvEdit35")] = moving;
    return e;
}

bool updateSettingsPass(const hrd& current, const QByteArray& record)
{
    // Works on a copy, so current stays unchanged whatever the result. The form is filled from the
    // record itself, so a failure means a stored value is out of range: a zero in bytes 3 and 4
    // shows as 0, below the minimum of 1.
    hrd h = current;
    load_hard_blb(record, h);
    return check_form(refresh_datas(h), h).ok;
}

}  // namespace corvane
