#include "platform/db/jet_select_level.h"

#include <algorithm>
#include <optional>

namespace tds::db::jet {
namespace {

bool isName(const Token& t) {
    return t.kind == Tok::Ident || t.kind == Tok::Bracket;
}

// Depth of each token relative to the level (0 = the level itself).
std::vector<int> depthsOf(const Tokens& level) {
    std::vector<int> depth(level.size());
    int d = 0;
    for (size_t i = 0; i < level.size(); ++i) {
        if (level[i].kind == Tok::RParen) --d;
        depth[i] = d;
        if (level[i].kind == Tok::LParen) ++d;
    }
    return depth;
}

// A level cut at its UNION [ALL] words.
struct UnionParts {
    struct Part {
        size_t begin, end;  // [begin, end) excluding the UNION [ALL] words
    };
    std::vector<Part> parts;      // never empty
    std::vector<Tokens> joiners;  // UNION [ALL] tokens after each part but the last
    Tokens tail;                  // the trailing ";"s, taken off the last part
};

UnionParts splitUnion(const Tokens& level, const std::vector<int>& depth) {
    UnionParts u;
    size_t b = 0;
    for (size_t i = 0; i < level.size(); ++i) {
        if (!(depth[i] == 0 && isWord(level[i], "UNION"))) continue;
        u.parts.push_back({b, i});
        size_t e = i + 1;
        if (e < level.size() && isWord(level[e], "ALL")) ++e;
        u.joiners.emplace_back(level.begin() + i, level.begin() + e);
        b = e;
    }
    u.parts.push_back({b, level.size()});
    UnionParts::Part& last = u.parts.back();
    while (last.end > last.begin && level[last.end - 1].kind == Tok::Semi) {
        u.tail.insert(u.tail.begin(), level[last.end - 1]);
        --last.end;
    }
    return u;
}

// The names of the result columns of a SELECT: the alias after AS, else the
// name of a plain (qualified) column; "" for any other expression.
std::vector<std::string> resultColumnNames(const Tokens& part, const std::vector<int>& pd) {
    std::vector<std::string> names;
    if (part.empty() || !isWord(part[0], "SELECT")) return names;
    size_t k = 1;
    auto wordAt = [&](size_t i, const char* w) { return i < part.size() && isWord(part[i], w); };
    if (wordAt(k, "DISTINCT") || wordAt(k, "ALL")) ++k;
    if (wordAt(k, "TOP") && k + 1 < part.size()) k += 2;
    Tokens item;
    auto finish = [&] {
        const size_t n = item.size();
        auto name = [&](const Token& t) { return isName(t) ? t.upper : std::string(); };
        if (n >= 2 && isWord(item[n - 2], "AS"))
            names.push_back(name(item[n - 1]));
        else if (n == 1 || (n == 3 && item[1].kind == Tok::Op && item[1].text == "."))
            names.push_back(name(item[n - 1]));
        else
            names.push_back("");
        item.clear();
    };
    for (; k < part.size(); ++k) {
        if (pd[k] == 0 && wordAt(k, "FROM")) break;
        if (pd[k] == 0 && part[k].kind == Tok::Comma) {
            finish();
            continue;
        }
        item.push_back(part[k]);
    }
    if (!item.empty()) finish();
    return names;
}

// A union can only be ordered by its result columns (by name or position).
// Of an ORDER BY that stood before a UNION, the terms naming columns of that
// one SELECT only are dropped; so is the ORDER BY when no term is left.
Tokens orderByResultColumns(const Tokens& order, const std::vector<std::string>& names) {
    std::vector<Tokens> terms(1);
    int depth = 0;
    for (size_t k = 2; k < order.size(); ++k) {  // after ORDER BY
        const Token& t = order[k];
        if (t.kind == Tok::LParen) ++depth;
        if (t.kind == Tok::RParen) --depth;
        if (depth == 0 && t.kind == Tok::Comma) {
            terms.emplace_back();
            continue;
        }
        terms.back().push_back(t);
    }
    Tokens kept(order.begin(), order.begin() + 2);
    for (const auto& term : terms) {
        if (term.empty()) continue;
        const Token& first = term[0];
        const bool direction =
            term.size() == 2 && (isWord(term[1], "ASC") || isWord(term[1], "DESC"));
        const bool column =
            isName(first) && std::find(names.begin(), names.end(), first.upper) != names.end();
        const bool position = first.kind == Tok::Number;
        if (!((column || position) && (term.size() == 1 || direction))) continue;
        if (kept.size() > 2) kept.push_back(Token{Tok::Comma, ",", "", false});
        kept.insert(kept.end(), term.begin(), term.end());
        kept[kept.size() - term.size()].space = true;
    }
    if (kept.size() == 2) kept.clear();
    return kept;
}

// The ORDER BY of a part from orderAt, as the whole union's: qualified names
// become result-column names (a.b -> b), terms of no result column dropped.
Tokens orderOfUnion(const Tokens& part, size_t orderAt,
                    const std::vector<std::string>& firstColumns) {
    Tokens moved;
    for (size_t k = orderAt; k < part.size(); ++k) {
        if (k + 2 < part.size() && part[k + 1].kind == Tok::Op && part[k + 1].text == "." &&
            isName(part[k]) && isName(part[k + 2])) {
            Token col = part[k + 2];
            col.space = part[k].space;
            moved.push_back(col);
            k += 2;
            continue;
        }
        moved.push_back(part[k]);
    }
    return orderByResultColumns(moved, firstColumns);
}

// SELECT [DISTINCT|ALL] TOP n: takes "TOP n" out of the part and gives n.
std::optional<std::string> takeTop(Tokens& part, std::vector<int>& pd, std::string_view sql) {
    if (part.empty() || !isWord(part[0], "SELECT")) return std::nullopt;
    size_t k = 1;
    if (k < part.size() && (isWord(part[k], "DISTINCT") || isWord(part[k], "ALL"))) ++k;
    if (!(k + 1 < part.size() && isWord(part[k], "TOP") && part[k + 1].kind == Tok::Number))
        return std::nullopt;
    std::string limit = part[k + 1].text;
    if (k + 2 < part.size() && isWord(part[k + 2], "PERCENT"))
        syntaxError("TOP n PERCENT is not supported", sql);
    part.erase(part.begin() + k, part.begin() + k + 2);
    pd.erase(pd.begin() + k, pd.begin() + k + 2);
    return limit;
}

// Where the part's own ORDER BY starts (its size when it has none).
size_t orderByAt(const Tokens& part, const std::vector<int>& pd) {
    size_t orderAt = part.size();
    for (size_t k = 0; k + 1 < part.size(); ++k)
        if (pd[k] == 0 && isWord(part[k], "ORDER") && isWord(part[k + 1], "BY")) orderAt = k;
    return orderAt;
}

// An ordered or limited part keeps its rows: read it as a subquery.
Tokens asLimitedSubquery(Tokens part, const std::string& limit) {
    Tokens wrapped;
    wrapped.push_back(Token{Tok::Ident, "SELECT", "SELECT", part[0].space});
    wrapped.push_back(Token{Tok::Op, "*", "", true});
    wrapped.push_back(Token{Tok::Ident, "FROM", "FROM", true});
    wrapped.push_back(Token{Tok::LParen, "(", "", true});
    part[0].space = false;
    wrapped.insert(wrapped.end(), part.begin(), part.end());
    wrapped.push_back(Token{Tok::Ident, "LIMIT", "LIMIT", true});
    wrapped.push_back(Token{Tok::Number, limit, "", true});
    wrapped.push_back(Token{Tok::RParen, ")", "", false});
    return wrapped;
}

// The union's ORDER BY into its last part, before its LIMIT if any, unless
// the part has an ORDER of its own.
void insertUnionOrder(Tokens& part, const Tokens& order) {
    for (size_t k = 0; k + 1 < part.size(); ++k)
        if (isWord(part[k], "ORDER")) return;
    size_t at = part.size();
    for (size_t k = 0; k < part.size(); ++k)
        if (isWord(part[k], "LIMIT")) at = k;
    part.insert(part.begin() + at, order.begin(), order.end());
}

class SelectLevels {
  public:
    explicit SelectLevels(std::string_view sql) : sql_(sql) {}

    // The level that starts at pos, up to its ")" (nested) or the end.
    Tokens level(const Tokens& in, size_t& pos, bool nested) {
        const Tokens tokens = gather(in, pos, nested);
        const std::vector<int> depth = depthsOf(tokens);
        const UnionParts u = splitUnion(tokens, depth);
        auto slice = [&](const auto& all, const UnionParts::Part& p) {
            return std::decay_t<decltype(all)>(all.begin() + p.begin, all.begin() + p.end);
        };
        const std::vector<std::string> firstColumns =
            resultColumnNames(slice(tokens, u.parts[0]), slice(depth, u.parts[0]));
        Tokens unionOrder;  // ORDER BY of an earlier part moved to the end
        std::vector<Tokens> rendered;
        for (size_t p = 0; p < u.parts.size(); ++p) {
            rendered.push_back(part(slice(tokens, u.parts[p]), slice(depth, u.parts[p]),
                                    p + 1 == u.parts.size(), firstColumns, unionOrder));
        }
        Tokens out;
        for (size_t p = 0; p < rendered.size(); ++p) {
            out.insert(out.end(), rendered[p].begin(), rendered[p].end());
            if (p < u.joiners.size())
                out.insert(out.end(), u.joiners[p].begin(), u.joiners[p].end());
        }
        out.insert(out.end(), u.tail.begin(), u.tail.end());
        return out;
    }

  private:
    // The tokens of the level at pos, each group in it already rewritten.
    Tokens gather(const Tokens& in, size_t& pos, bool nested) {
        Tokens level;
        while (pos < in.size()) {
            const Token& t = in[pos];
            if (t.kind == Tok::RParen) {
                if (!nested) syntaxError("unbalanced parentheses", sql_);
                break;
            }
            if (t.kind == Tok::LParen) {
                level.push_back(t);
                ++pos;
                auto inner = this->level(in, pos, true);
                if (pos >= in.size()) syntaxError("unbalanced parentheses", sql_);
                level.insert(level.end(), inner.begin(), inner.end());
                level.push_back(in[pos]);
                ++pos;
                continue;
            }
            level.push_back(t);
            ++pos;
        }
        return level;
    }

    // One part of a union (or the whole SELECT): its TOP as a LIMIT, its
    // ORDER BY moved to `unionOrder` when it is not the last, the union's
    // order given to the last.
    Tokens part(Tokens part, std::vector<int> pd, bool lastPart,
                const std::vector<std::string>& firstColumns, Tokens& unionOrder) const {
        const std::optional<std::string> limit = takeTop(part, pd, sql_);
        const size_t orderAt = orderByAt(part, pd);
        if (!lastPart && (orderAt < part.size() || limit)) {
            if (limit) return asLimitedSubquery(std::move(part), *limit);
            if (unionOrder.empty()) unionOrder = orderOfUnion(part, orderAt, firstColumns);
            part.erase(part.begin() + orderAt, part.end());
        }
        if (limit) {
            part.push_back(Token{Tok::Ident, "LIMIT", "LIMIT", true});
            part.push_back(Token{Tok::Number, *limit, "", true});
        }
        if (lastPart && !unionOrder.empty() && orderAt == part.size())
            insertUnionOrder(part, unionOrder);
        return part;
    }

    std::string_view sql_;
};

}  // namespace

Tokens rewriteSelects(const Tokens& in, std::string_view sql) {
    size_t pos = 0;
    return SelectLevels(sql).level(in, pos, false);
}

}  // namespace tds::db::jet
