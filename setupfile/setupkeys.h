#pragma once
// The builder of a section's key table over a live record and its imported
// copy, shared by the parameter sections and the numbered sections.

#include "setupfile/paramsections.h"

// Builds one section's key table over a live record and its imported copy.
template <class R> class Keys {
public:
    Keys(SetupSection& section, R& live, R& file) : section_(section), live_(live), file_(file) {}

    Keys& number(const char* key, qint16 R::*field)
    {
        section_.keys.append({QString::fromLatin1(key), SetupValue::Number, &(live_.*field), &(file_.*field)});
        return *this;
    }
    Keys& name(const char* key, qint16 R::*field, const TextTable& names)
    {
        section_.keys.append(
            {QString::fromLatin1(key), SetupValue::Name, &(live_.*field), &(file_.*field), &names});
        return *this;
    }
    Keys& address(const char* key, T_indirizzo_IP R::*field)
    {
        SetupKey k{QString::fromLatin1(key), SetupValue::Address};
        k.live_address = &(live_.*field);
        k.file_address = &(file_.*field);
        section_.keys.append(k);
        return *this;
    }
    Keys& zero(const char* key)
    {
        section_.keys.append({QString::fromLatin1(key), SetupValue::Zero});
        return *this;
    }

private:
    SetupSection& section_;
    R& live_;
    R& file_;
};
