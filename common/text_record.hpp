// Text records: the one writer of every line the program produces.
//
// Free-format records (list output): one leading blank; text items written
// whole, one blank before a text item that follows a number, none between
// two text items; integers right-justified in 12 columns; reals in 24
// columns (fixed point with 15 significant digits and five trailing blanks
// for 0.1 <= |x| < 1e15, the form chosen from the value itself, otherwise
// d.ddddddddddddddd, E, sign and a three-digit exponent); a record without
// items is an empty line; an item that would pass column 80 starts a new
// line, which again begins with one blank.
//
// Fixed-format fields: integers right-justified in w columns, exponent
// fields 0.ddd...E+ee (or D), fixed-point fields, text fields; a value too
// wide for its field fills it with asterisks. A layout is written by
// concatenating literals and fields into one line per set of values; the
// append_ forms add a field to a line in place (for long tables).
//
// Numbers are converted exactly and rounded to nearest, ties to even, as C
// printf does; field widths and digit counts are never negative.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace crackbem {

// The lines of one record, without line terminators.
using Lines = std::vector<std::string>;

// ---------------------------------------------------------- free format

class FreeRecord {
public:
    FreeRecord() = default;

    FreeRecord& text(std::string_view item);
    FreeRecord& integer(long long value);
    FreeRecord& real(double value);

    // The record's lines; an empty record gives one empty line.
    const Lines& lines() const;

private:
    void place(std::string_view item);

    Lines lines_{std::string()};
    bool last_was_number_ = false;
};

// A record holding a single text item (the common message form).
Lines free_text(std::string_view item);

// The 12-column integer and the 24-column real of a free-format record.
std::string free_integer_item(long long value);
std::string free_real_item(double value);

// The shortest text that reads back as the value, for messages that quote
// an input value ("0.5", "1e+308").
std::string shortest_real(double value);

// ---------------------------------------------------------- fixed format

// Iw: right-justified integer; asterisks when it does not fit.
std::string fixed_integer(long long value, int w);
void append_fixed_integer(std::string& line, long long value, int w);

// Ew.d (letter 'E') or Dw.d (letter 'D'): 0.ddd...E+ee right-justified. An
// exponent beyond two digits drops the letter and takes three digits. The
// optional leading zero is dropped when the field is too narrow for it.
// NaN and infinities show right-justified as NaN, Infinity, -Infinity
// (Inf, -Inf when narrower).
std::string fixed_exponent(double value, int w, int d, char letter = 'E');
void append_fixed_exponent(std::string& line, double value, int w, int d, char letter = 'E');

// Fw.d: fixed point with d decimals, right-justified.
std::string fixed_point(double value, int w, int d);

// Aw: the first w characters of the text; a shorter text right-justified.
std::string fixed_text(std::string_view text, int w);

// Blank-padded or cut to exactly w columns, left-justified.
std::string padded(std::string_view text, std::size_t w);

}  // namespace crackbem
