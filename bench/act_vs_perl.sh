#!/usr/bin/env bash
# An ACT import script against the same edit written with Perl's MARC::Record, on the same 100,000
# generated records (bench_act writes them as ISO 2709; see bench/bench_act.cpp for the records and
# the script, bench/act_vs_perl.pl for the Perl edit). Both edited sets are compared byte for byte
# first: the figures count only when both sides did the same thing.
# Prints records a second of each, and ours / perl (records a second, so above 1 is faster):
#   - the edit alone: the script over records already built, against the Perl edit over records
#     already decoded;
#   - text to text: our transfer text read, the script, transfer text written, against the Perl
#     ISO 2709 decode, edit and encode.
# Our figures are the median of RUNS benchmark repetitions; the Perl pass is run once a RUN and its
# median taken.
# Usage: bench/act_vs_perl.sh BUILD_DIR [RUNS]   (BUILD_DIR holds bench/bench_act)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?build folder}" && pwd)"
runs="${2:-1}"
bench="$build/bench/bench_act"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$bench" --write-records "$work/records.mrc"
"$bench" --write-edited "$work/ours.mrc"

for run in $(seq "$runs"); do
    perl "$root/bench/act_vs_perl.pl" "$work/records.mrc" "$work/perl.mrc" >> "$work/perl.txt"
done
if ! cmp -s "$work/ours.mrc" "$work/perl.mrc"; then
    echo "act_vs_perl: the import script and the Perl edit give different records:" >&2
    cmp "$work/ours.mrc" "$work/perl.mrc" >&2 || true
    exit 1
fi

"$bench" --benchmark_filter='^ImportScript(FromText)?/' --benchmark_repetitions="$runs" \
    --benchmark_out="$work/ours.json" --benchmark_out_format=json > /dev/null

perl -MJSON::PP -e '
    my ($json, $perl) = @ARGV;
    open my $in, "<", $json or die "$json: $!\n";
    my $report = decode_json(do { local $/; <$in> });
    my (%ours, %runs);
    for my $b (@{ $report->{benchmarks} }) {
        my ($name) = $b->{run_name} =~ m{^([^/]+)};
        if (($b->{run_type} // "") eq "aggregate") {
            $ours{$name} = $b->{items_per_second} if $b->{aggregate_name} eq "median";
        } else {
            push @{ $runs{$name} }, $b->{items_per_second};
        }
    }
    $ours{$_} //= $runs{$_}[0] for keys %runs;

    sub median { my @v = sort { $a <=> $b } @_; return $v[int($#v / 2)]; }
    open my $p, "<", $perl or die "$perl: $!\n";
    my (@edit, @whole, $records);
    while (<$p>) {
        my %t = split;
        $records = $t{records};
        push @edit, $t{records} / $t{edit};
        push @whole, $t{records} / ($t{decode} + $t{edit} + $t{encode});
    }
    my ($edit, $whole) = (median(@edit), median(@whole));
    printf "ACT import script on %d records, the edit alone: katalog %.0f records/s, Perl MARC::Record %.0f records/s, ours / perl = %.2f\n",
        $records, $ours{ImportScript}, $edit, $ours{ImportScript} / $edit;
    printf "ACT import script on %d records, text to text: katalog %.0f records/s, Perl MARC::Record (ISO 2709) %.0f records/s, ours / perl = %.2f\n",
        $records, $ours{ImportScriptFromText}, $whole, $ours{ImportScriptFromText} / $whole;
' "$work/ours.json" "$work/perl.txt"
