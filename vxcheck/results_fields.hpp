// The fields of the results file, each described once, in the order the
// file holds them, for its writer and its reader alike.  `field(key,
// member)` is a value of the member's own type: an optional one is null
// when it has none, a described struct an object of its own fields, and a
// reader takes a missing key as the member's default.  The others say what
// is special about theirs.
#ifndef VXCHECK_RESULTS_FIELDS_HPP
#define VXCHECK_RESULTS_FIELDS_HPP

#include <concepts>
#include <type_traits>

#include "results.hpp"

namespace vxcheck::results_fields {

// `T` is `Struct`, for a writer const.
template <class T, class Struct>
concept of = std::same_as<std::remove_const_t<T>, Struct>;

template <class Field, of<TimeSpread> Spread>
void fields(Field& field, Spread& s)
{
    field("min", s.min);
    field("median", s.median);
}

template <class Field, of<RepeatedTimes> Repeated>
void fields(Field& field, Repeated& r)
{
    field("runs", r.runs);
    field("wall_s", r.wall_s);
    field("cpu_s", r.cpu_s);
    field("report_us", r.report_us);
}

template <class Field, of<CaseResult> Case>
void fields(Field& field, Case& c)
{
    field.name("name", c.name); // spelled, so that any bytes read back
    field("target", c.target);
    field.verdict("verdict", c.verdict);
    field("status", c.status);
    field("expected_status", c.expected_status);
    field("signal", c.signal);
    field("report_us", c.report_us);
    field("build_s", c.build_s);
    field.measured("wall_s", c.wall_s, c.name); // never below 0
    field.measured("cpu_s", c.cpu_s, c.name);
    field("stdout_bytes", c.stdout_bytes);
    field("stderr_bytes", c.stderr_bytes);
    field("message", c.message);
    // Only a repeated case has the member, so that other results keep
    // their form; it is written whole, and read so.
    field.only_when_some("repeat", c.repeated);
}

template <class Field, of<RunOptionsRecord> Options>
void fields(Field& field, Options& o)
{
    field("jobs", o.jobs);
    field("timeout_s", o.timeout_s);
    field("status_in_output", o.status_in_output);
    field("filter", o.filter);
    field("shard", o.shard);
}

template <class Field, of<Versions> ToolVersions>
void fields(Field& field, ToolVersions& v)
{
    field("compiler", v.compiler);
    field("emulator", v.emulator);
    field("vxlib", v.vxlib);
}

// Everything but the cases, which are written and read one by one.
template <class Field, of<RunResults> Run>
void fields(Field& field, Run& r)
{
    field("name", r.name);
    field("vxcheck_version", r.vxcheck_version);
    field("target", r.target);
    field("options", r.options);
    field.versions(r.versions, r.target); // "versions" and "target_versions"
    field("started", r.started);
    field("wall_s", r.wall_s);
    field("interrupted", r.interrupted);
}

// A struct that the file holds as an object of its own fields.
template <class T>
concept described = requires(T& value, int& any_field)
{
    fields(any_field, value);
};

} // namespace vxcheck::results_fields

#endif
