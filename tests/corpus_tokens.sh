#!/usr/bin/env bash
# With -f, the literals, numbers and operators of real code are where clang's
# lexer puts them. Converts every C and C++ file under CORPUS_DIR with -f -u -t1
# (a tab one space, so that every character of the output's text stands for one
# byte of the input) and lexes it with clang -cc1 -dump-raw-tokens -x c++
# -std=c++2b (C files too); outside lines that begin with "#" (and the lines
# they continue):
#  - the string elements (escapes inside, prefix and suffix included) are the
#    string and character literals of every kind, and a literal that its line's
#    end closed is an unknown token that starts with a quote;
#  - the number elements are the numeric_constant tokens;
#  - the operator elements are the runs of adjacent punctuators made of
#    + - * / % = < > ! ~ ^ & | ? : alone.
#   tests/corpus_tokens.sh PROGRAM CORPUS_DIR [CLANG]
# Exit status 77 (skipped) when CORPUS_DIR does not exist or clang is missing; a
# failure when nothing was compared.
set -euo pipefail
program=$(realpath "$1")
corpus=$2
clang=${3:-$(command -v clang || true)}
if [ ! -d "$corpus" ]; then
  echo "skipped: no corpus at $corpus"
  exit 77
fi
if [ -z "$clang" ]; then
  echo "skipped: no clang"
  exit 77
fi
find "$corpus" -type f \( -name '*.c' -o -name '*.h' -o -name '*.cc' -o -name '*.cpp' -o -name '*.hpp' \
  -o -name '*.cxx' -o -name '*.hh' \) -print0 | sort -z |
  PROGRAM=$program CLANG=$clang perl -0 -ne '
    use strict;
    use warnings;
    our (%compared, %differ, @shown, $files, $period_stars);
    chomp;
    my $file = $_;
    open(my $in, "<:raw", $file) or die "$file: $!";
    my $text = do { local $/; <$in> };
    close $in;
    $files++;

    # Lines as clang counts them (a line feed, a CR LF or a lone CR ends one),
    # and the bytes of the lines that begin with "#", with the lines their
    # backslashes continue.
    my @line_start = (0);
    while ($text =~ /\r\n|\n|\r/g) { push @line_start, pos($text); }
    my @directive = (0) x length($text);
    my $continued = 0;
    for my $l (0 .. $#line_start) {
      my $start = $line_start[$l];
      my $end = $l < $#line_start ? $line_start[$l + 1] : length($text);
      my $line = substr($text, $start, $end - $start);
      my $in_directive = $continued || $line =~ /^[ \t]*#/;
      @directive[$start .. $end - 1] = (1) x ($end - $start) if $in_directive && $end > $start;
      $continued = $in_directive && $line =~ /\\\r?\n?$/;
    }

    # The elements of the output, by the input bytes they hold.
    my %mine;  # kind -> { "start end" -> 1 }
    {
      open(my $out, "-|", $ENV{PROGRAM}, $file, "-f", "-u", "-t1") or die "cannot run: $!";
      binmode $out;
      my $html = do { local $/; <$out> };
      close $out or die "$file: exit status $?\n";
      my ($at, @open) = (0);
      while ($html =~ /\G(?:<(\/?)(?:span|em|strong|pre|code)(?: class="([a-z]+)")?>|(&(?:amp|lt|gt);)|([^<&]+))/gc) {
        if (defined $4) { $at += length($4); next; }
        if (defined $3) { $at += 1; next; }
        if ($1 eq "") { push @open, [$2 // "", $at]; next; }
        my ($kind, $start) = @{pop @open};
        $mine{$kind}{"$start $at"} = 1 if $kind =~ /^(string|number|operator)$/ && !$directive[$start];
      }
      pos($html) == length($html) or die "$file: output not read whole at byte " . pos($html) . "\n";
      $at == length($text) or die "$file: the output holds $at bytes of text, the input " . length($text) . "\n";
    }

    # Clang'"'"'s raw tokens, which cover every byte of the input, white space
    # included: each one'"'"'s bytes run to where the next begins.
    my @tokens;  # [kind, start]
    {
      # (It writes them to standard error.)
      open(my $lexed, "-|", "sh", "-c", q{exec "$0" -cc1 -dump-raw-tokens -x c++ -std=c++2b "$1" 2>&1}, $ENV{CLANG}, $file)
        or die "cannot run clang: $!";
      binmode $lexed;
      local $/ = "\n";
      my $kind;
      while (my $line = <$lexed>) {
        $kind //= ($line =~ /^(\w+) /)[0];
        next unless $line =~ /\tLoc=<.*:(\d+):(\d+)>\r?\n?$/;
        push @tokens, [$kind // "", $line_start[$1 - 1] + $2 - 1] if defined $kind;
        undef $kind;
      }
      close $lexed;
    }
    push @tokens, ["eof", length($text)];
    my %theirs;
    # (The "*" of clang'"'"'s ".*" is an operator too: the dot stays plain.)
    my @operator = map {
      my ($kind, $start) = @{$tokens[$_]};
      scalar($kind eq "periodstar" ||
             ($kind !~ /^(?:unknown|raw_identifier|comment|eof)$/ && $kind !~ /literal|constant/ &&
              substr($text, $start, $tokens[$_ + 1][1] - $start) =~ /^[-+*\/%=<>!~^&|?:]+$/))
    } 0 .. $#tokens - 1;
    my $run;  # where a run of operator punctuators began
    for my $i (0 .. $#tokens - 1) {
      my ($kind, $start) = @{$tokens[$i]};
      my $end = $tokens[$i + 1][1];
      next if $directive[$start];
      my $bytes = substr($text, $start, $end - $start);
      if ($kind =~ /^(?:wide_|utf8_|utf16_|utf32_)?(?:string_literal|char_constant)$/ ||
          ($kind eq "unknown" && $bytes =~ /^["\x27]/)) {
        $theirs{string}{"$start $end"} = 1;
      } elsif ($kind eq "numeric_constant") {
        $theirs{number}{"$start $end"} = 1;
      }
      next unless $operator[$i];
      if ($kind eq "periodstar") {
        $run //= $start + 1;
        $period_stars++;
      }
      $run //= $start;
      next if $i + 1 < $#tokens && $operator[$i + 1];
      $theirs{operator}{"$run $end"} = 1;
      undef $run;
    }
    for my $kind ("string", "number", "operator") {
      my %all = (%{$mine{$kind} // {}}, %{$theirs{$kind} // {}});
      for my $span (sort { (split / /, $a)[0] <=> (split / /, $b)[0] } keys %all) {
        $compared{$kind}++;
        next if $mine{$kind}{$span} && $theirs{$kind}{$span};
        my ($start, $end) = split / /, $span;
        my $side = $mine{$kind}{$span} ? "colorune" : "clang";
        $differ{$kind}++;
        push @shown, "$file: $kind only in $side: [" . substr($text, $start, $end - $start) . "]" if @shown < 40;
      }
    }
    END {
      print "$_\n" for @shown;
      for my $kind ("string", "number", "operator") {
        printf "%-8s %7d compared, %d differ\n", $kind, $compared{$kind} // 0, $differ{$kind} // 0;
      }
      print(($period_stars // 0) . " operators begin with the \"*\" of clang'"'"'s \".*\", whose dot stays plain\n");
      print(($files // 0) . " files\n");
      exit 1 if !$files || !$compared{string} || grep { $differ{$_} } keys %differ;
    }'
