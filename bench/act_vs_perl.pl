#!/usr/bin/perl
# The edit of the import script of bench/bench_act.cpp written with MARC::Record, the outside
# reference for ACT: over every record of an ISO 2709 file,
#   - each 260 becomes a 264 with the second indicator 1 and its subfields a, b and c (those that
#     are there, in that order); the 260 goes;
#   - the heading of 100, "Given Surname (dates)", goes to a new 980 a (REVERSE, SEP, PR and TA of
#     the script, written out below);
#   - the inventory numbers of all the 949 copies (subfield i, each followed by ";") go, runs
#     collapsed as AGREGATE collapses them, to a new 991 a.
# The edited records are written to OUT, so that they can be compared byte for byte with those the
# script gives. Decoding, the edit and encoding are timed apart (in CPU time), reading and writing
# the file not.
# Usage: act_vs_perl.pl IN.mrc OUT.mrc
# Prints: records N decode SECONDS edit SECONDS encode SECONDS
use strict;
use warnings;

use Encode qw(encode);
use MARC::Field;
use MARC::File::USMARC;
use MARC::Record;
use Time::HiRes qw(clock_gettime CLOCK_PROCESS_CPUTIME_ID);

# The process's CPU time, the clock Google Benchmark measures the other side with: the wall clock
# would count the time other programs of the machine take the processor, which varies from run to
# run and made the ratio vary with it.
sub now { return clock_gettime(CLOCK_PROCESS_CPUTIME_ID); }

# SEP(a, x, b), PR(x, s), TA(s, x)
sub sep { my ($l, $x, $r) = @_; return $r if $l eq ''; return $l if $r eq ''; return $l . $x . $r; }
sub pr { my ($x, $s) = @_; return $s eq '' ? '' : $x . $s; }
sub ta { my ($s, $x) = @_; return $s eq '' ? '' : $s . $x; }

# REVERSE(s): "Surname, Given [addition]" as "Given Surname [addition]"; split at the first comma,
# or without one at the first blank.
sub name_reversed {
    my ($s) = @_;
    my ($rest, $aside) = ($s, '');
    if ($s =~ /\]\z/) {
        my $bracket = rindex($s, '[');
        if ($bracket >= 0) {
            my $end = $bracket;
            $end-- while $end > 0 && substr($s, $end - 1, 1) eq ' ';
            ($rest, $aside) = (substr($s, 0, $end), substr($s, $end));
        }
    }
    my $split = index($rest, ',');
    $split = index($rest, ' ') if $split < 0;
    return $s if $split < 0;
    my $after = substr($rest, $split + 1);
    $after =~ s/\A +//;
    return $after . ' ' . substr($rest, 0, $split) . $aside;
}

# AGREGATE(s, x): the items in text order; up to three numbers in each, from the right; runs of
# items whose numbers at one level go up by one, the text around them alike, written "first - last".
sub numbers_from_right {
    my ($item) = @_;
    my @numbers;
    my $end = length $item;
    while (@numbers < 3) {
        $end-- while $end > 0 && substr($item, $end - 1, 1) !~ /[0-9]/;
        last if $end == 0;
        my $start = $end;
        $start-- while $start > 0 && substr($item, $start - 1, 1) =~ /[0-9]/;
        push @numbers, [substr($item, 0, $start), substr($item, $start, $end - $start), substr($item, $end)];
        $end = $start;
    }
    return \@numbers;
}

sub successor {
    my ($first, $second) = @_;
    s/\A0+(?=.)// for $first, $second;
    my @digits = split //, $first;
    my $i = $#digits;
    for (; $i >= 0; --$i) {
        if ($digits[$i] ne '9') { $digits[$i]++; last; }
        $digits[$i] = '0';
    }
    unshift @digits, '1' if $i < 0;
    return join('', @digits) eq $second;
}

sub chain_at {
    my ($first, $second, $level) = @_;
    return 0 if $level >= @$first || $level >= @$second;
    my ($x, $y) = ($first->[$level], $second->[$level]);
    return $x->[0] eq $y->[0] && $x->[2] eq $y->[2] && successor($x->[1], $y->[1]);
}

sub runs_collapsed {
    my ($s, $x) = @_;
    return $s if $x eq '';
    my @items = split /\Q$x\E/, $s, -1;
    pop @items if $items[-1] eq '';
    @items = sort @items;
    my @numbers = map { numbers_from_right($_) } @items;
    my @level = (-1) x @items;
    for my $i (0 .. $#items) {
        for (my $l = 0; $l < 3 && $level[$i] < 0; ++$l) {
            $level[$i] = $l
                if ($i > 0 && chain_at($numbers[$i - 1], $numbers[$i], $l))
                || ($i < $#items && chain_at($numbers[$i], $numbers[$i + 1], $l));
        }
    }
    my $out = '';
    for (my $i = 0; $i < @items;) {
        my $l = $level[$i];
        my $last = $i;
        ++$last while $l >= 0 && $last < $#items && $level[$last + 1] == $l
            && chain_at($numbers[$last], $numbers[$last + 1], $l);
        if ($last == $i) {
            $out .= $items[$i] . $x;
        } else {
            my ($from, $to) = ($numbers[$i][$l], $numbers[$last][$l]);
            $out .= join('', @$from) . ' - ' . join('', @$to) . $x;
        }
        $i = $last + 1;
    }
    return $out;
}

# A new field after every field of its tag and below, as the script adds an occurrence after the
# last one (insert_fields_ordered would put it before the others of its tag).
sub add_field {
    my ($record, $new) = @_;
    for my $field ($record->fields) {
        if ($field->tag gt $new->tag) {
            $record->insert_fields_before($field, $new);
            return;
        }
    }
    $record->append_fields($new);
}

sub edit {
    my ($record) = @_;
    for my $old ($record->field('260')) {
        my @subfields;
        for my $code (qw(a b c)) {
            my $value = $old->subfield($code);
            push @subfields, $code => $value if defined $value && $value ne '';
        }
        $record->delete_fields($old);
        add_field($record, MARC::Field->new('264', ' ', '1', @subfields)) if @subfields;
    }

    if (my $author = $record->field('100')) {
        my $name = $author->subfield('a') // '';
        my $dates = $author->subfield('d') // '';
        my $heading = sep(name_reversed($name), ' ', pr('(', ta($dates, ')')));
        add_field($record, MARC::Field->new('980', ' ', ' ', a => $heading)) if $heading ne '';
    }

    my $numbers = join '', map { ($_->subfield('i') // '') . ';' } $record->field('949');
    add_field($record, MARC::Field->new('991', ' ', ' ', a => runs_collapsed($numbers, ';')))
        if $numbers ne '';
}

my ($in_name, $out_name) = @ARGV;
die "usage: $0 IN.mrc OUT.mrc\n" unless defined $out_name;
open my $in, '<:raw', $in_name or die "$in_name: $!\n";
open my $out, '>:raw', $out_name or die "$out_name: $!\n";

my ($records, $decode, $edit, $encode) = (0, 0, 0, 0);
{
    local $/ = "\x1D";
    while (my $raw = <$in>) {
        my $t0 = now();
        my $record = MARC::File::USMARC->decode($raw);
        my $t1 = now();
        edit($record);
        my $t2 = now();
        # Records marked UTF-8 (leader 9 "a") decode to characters; back to bytes for the file.
        my $bytes = encode('UTF-8', $record->as_usmarc);
        my $t3 = now();
        print {$out} $bytes;
        $decode += $t1 - $t0;
        $edit += $t2 - $t1;
        $encode += $t3 - $t2;
        ++$records;
    }
}
close $out or die "$out_name: $!\n";
printf "records %d decode %.3f edit %.3f encode %.3f\n", $records, $decode, $edit, $encode;
