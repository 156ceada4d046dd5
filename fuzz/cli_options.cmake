# kelvara-cli's command line: every subcommand's option table and value parsers.
kelvara_fuzz_target(cli_options LIBS kelvara_cli)
