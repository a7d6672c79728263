
æ	
defaults.protod"«	
Defaults
d_plain (:2.5RdPlain 
d_exp (:10000000000RdExp
d_inf (:infRdInf
d_ninf (:-infRdNinf
d_nan (:nanRdNan
f_tenth (:0.1RfTenth
f_plain (:2.5RfPlain
f_inf (:-infRfInf-
i64_min	 (:-9223372036854775808Ri64Min-
u64_max
 (:18446744073709551615Ru64Max
i32_neg (:-5Ri32Neg#
u32_max (:
4294967295Ru32Max-
f64_max (:18446744073709551615Rf64Max#
f32_max (:
4294967295Rf32Max
sf32_neg (:-5Rsf32Neg
sf64_neg (:-7Rsf64Neg
s32_neg (:-3Rs32Neg
s64_neg (:-9Rs64Neg
b_true (:trueRbTrue
b_false (:falseRbFalse$
s_text (	:he said "hi"
RsText3
	y_escaped (:a\000b\n\\\177\377\'\"RyEscaped/
level_named (2.d.Level:HIGHR
levelNamed)
level_first (2.d.LevelR
levelFirst
s_none (	RsNone
y_none (RyNone
i32_none (Ri32None
d_none (RdNone,
i64_max (:9223372036854775807Ri64Max$
i32_min (:-2147483648Ri32Min,
d_tiny (:4.94065645841247e-324RdTiny#
packed_ints( (BR
packedInts

plain_ints) (R	plainInts1
packed_levels* (2.d.LevelBRpackedLevels*#
Level
LOW
MID
HIGH