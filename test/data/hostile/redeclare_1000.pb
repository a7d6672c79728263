
#
r0.protoex"
Host
f0Ë (
#
r1.protoex"
Host
f1È (
#
r2.protoex"
Host
f2Í (
#
r3.protoex"
Host
f3Î (
#
r4.protoex"
Host
f4Ï (
#
r5.protoex"
Host
f5Ì (
#
r6.protoex"
Host
f6Ó (
#
r7.protoex"
Host
f7Ô (
#
r8.protoex"
Host
f8 (
#
r9.protoex"
Host
f9Ò (
%
	r10.protoex"
Host
f10Ú (
%
	r11.protoex"
Host
f11Û (
%
	r12.protoex"
Host
f12Ù (
%
	r13.protoex"
Host
f13ı (
%
	r14.protoex"
Host
f14ˆ (
%
	r15.protoex"
Host
f15˜ (
%
	r16.protoex"
Host
f16¯ (
%
	r17.protoex"
Host
f17˘ (
%
	r18.protoex"
Host
f18˙ (
%
	r19.protoex"
Host
f19˚ (
%
	r20.protoex"
Host
f20¸ (
%
	r21.protoex"
Host
f21˝ (
%
	r22.protoex"
Host
f22˛ (
%
	r23.protoex"
Host
f23ˇ (
%
	r24.protoex"
Host
f24Ä (
%
	r25.protoex"
Host
f25Å (
%
	r26.protoex"
Host
f26Ç (
%
	r27.protoex"
Host
f27É (
%
	r28.protoex"
Host
f28Ñ (
%
	r29.protoex"
Host
f29Ö (
%
	r30.protoex"
Host
f30Ü (
%
	r31.protoex"
Host
f31á (
%
	r32.protoex"
Host
f32à (
%
	r33.protoex"
Host
f33â (
%
	r34.protoex"
Host
f34ä (
%
	r35.protoex"
Host
f35ã (
%
	r36.protoex"
Host
f36å (
%
	r37.protoex"
Host
f37ç (
%
	r38.protoex"
Host
f38é (
%
	r39.protoex"
Host
f39è (
%
	r40.protoex"
Host
f40ê (
%
	r41.protoex"
Host
f41ë (
%
	r42.protoex"
Host
f42í (
%
	r43.protoex"
Host
f43ì (
%
	r44.protoex"
Host
f44î (
%
	r45.protoex"
Host
f45ï (
%
	r46.protoex"
Host
f46ñ (
%
	r47.protoex"
Host
f47ó (
%
	r48.protoex"
Host
f48ò (
%
	r49.protoex"
Host
f49ô (
%
	r50.protoex"
Host
f50ö (
%
	r51.protoex"
Host
f51õ (
%
	r52.protoex"
Host
f52ú (
%
	r53.protoex"
Host
f53ù (
%
	r54.protoex"
Host
f54û (
%
	r55.protoex"
Host
f55ü (
%
	r56.protoex"
Host
f56† (
%
	r57.protoex"
Host
f57° (
%
	r58.protoex"
Host
f58¢ (
%
	r59.protoex"
Host
f59£ (
%
	r60.protoex"
Host
f60§ (
%
	r61.protoex"
Host
f61• (
%
	r62.protoex"
Host
f62¶ (
%
	r63.protoex"
Host
f63ß (
%
	r64.protoex"
Host
f64® (
%
	r65.protoex"
Host
f65© (
%
	r66.protoex"
Host
f66™ (
%
	r67.protoex"
Host
f67´ (
%
	r68.protoex"
Host
f68¨ (
%
	r69.protoex"
Host
f69≠ (
%
	r70.protoex"
Host
f70Æ (
%
	r71.protoex"
Host
f71Ø (
%
	r72.protoex"
Host
f72∞ (
%
	r73.protoex"
Host
f73± (
%
	r74.protoex"
Host
f74≤ (
%
	r75.protoex"
Host
f75≥ (
%
	r76.protoex"
Host
f76¥ (
%
	r77.protoex"
Host
f77µ (
%
	r78.protoex"
Host
f78∂ (
%
	r79.protoex"
Host
f79∑ (
%
	r80.protoex"
Host
f80∏ (
%
	r81.protoex"
Host
f81π (
%
	r82.protoex"
Host
f82∫ (
%
	r83.protoex"
Host
f83ª (
%
	r84.protoex"
Host
f84º (
%
	r85.protoex"
Host
f85Ω (
%
	r86.protoex"
Host
f86æ (
%
	r87.protoex"
Host
f87ø (
%
	r88.protoex"
Host
f88¿ (
%
	r89.protoex"
Host
f89¡ (
%
	r90.protoex"
Host
f90¬ (
%
	r91.protoex"
Host
f91√ (
%
	r92.protoex"
Host
f92ƒ (
%
	r93.protoex"
Host
f93≈ (
%
	r94.protoex"
Host
f94∆ (
%
	r95.protoex"
Host
f95« (
%
	r96.protoex"
Host
f96» (
%
	r97.protoex"
Host
f97… (
%
	r98.protoex"
Host
f98  (
%
	r99.protoex"
Host
f99À (
'

r100.protoex"
Host
f100Ã (
'

r101.protoex"
Host
f101Õ (
'

r102.protoex"
Host
f102Œ (
'

r103.protoex"
Host
f103œ (
'

r104.protoex"
Host
f104– (
'

r105.protoex"
Host
f105— (
'

r106.protoex"
Host
f106“ (
'

r107.protoex"
Host
f107” (
'

r108.protoex"
Host
f108‘ (
'

r109.protoex"
Host
f109’ (
'

r110.protoex"
Host
f110÷ (
'

r111.protoex"
Host
f111◊ (
'

r112.protoex"
Host
f112ÿ (
'

r113.protoex"
Host
f113Ÿ (
'

r114.protoex"
Host
f114⁄ (
'

r115.protoex"
Host
f115€ (
'

r116.protoex"
Host
f116‹ (
'

r117.protoex"
Host
f117› (
'

r118.protoex"
Host
f118ﬁ (
'

r119.protoex"
Host
f119ﬂ (
'

r120.protoex"
Host
f120‡ (
'

r121.protoex"
Host
f121· (
'

r122.protoex"
Host
f122‚ (
'

r123.protoex"
Host
f123„ (
'

r124.protoex"
Host
f124‰ (
'

r125.protoex"
Host
f125Â (
'

r126.protoex"
Host
f126Ê (
'

r127.protoex"
Host
f127Á (
'

r128.protoex"
Host
f128Ë (
'

r129.protoex"
Host
f129È (
'

r130.protoex"
Host
f130Í (
'

r131.protoex"
Host
f131Î (
'

r132.protoex"
Host
f132Ï (
'

r133.protoex"
Host
f133Ì (
'

r134.protoex"
Host
f134Ó (
'

r135.protoex"
Host
f135Ô (
'

r136.protoex"
Host
f136 (
'

r137.protoex"
Host
f137Ò (
'

r138.protoex"
Host
f138Ú (
'

r139.protoex"
Host
f139Û (
'

r140.protoex"
Host
f140Ù (
'

r141.protoex"
Host
f141ı (
'

r142.protoex"
Host
f142ˆ (
'

r143.protoex"
Host
f143˜ (
'

r144.protoex"
Host
f144¯ (
'

r145.protoex"
Host
f145˘ (
'

r146.protoex"
Host
f146˙ (
'

r147.protoex"
Host
f147˚ (
'

r148.protoex"
Host
f148¸ (
'

r149.protoex"
Host
f149˝ (
'

r150.protoex"
Host
f150˛ (
'

r151.protoex"
Host
f151ˇ (
'

r152.protoex"
Host
f152Ä	 (
'

r153.protoex"
Host
f153Å	 (
'

r154.protoex"
Host
f154Ç	 (
'

r155.protoex"
Host
f155É	 (
'

r156.protoex"
Host
f156Ñ	 (
'

r157.protoex"
Host
f157Ö	 (
'

r158.protoex"
Host
f158Ü	 (
'

r159.protoex"
Host
f159á	 (
'

r160.protoex"
Host
f160à	 (
'

r161.protoex"
Host
f161â	 (
'

r162.protoex"
Host
f162ä	 (
'

r163.protoex"
Host
f163ã	 (
'

r164.protoex"
Host
f164å	 (
'

r165.protoex"
Host
f165ç	 (
'

r166.protoex"
Host
f166é	 (
'

r167.protoex"
Host
f167è	 (
'

r168.protoex"
Host
f168ê	 (
'

r169.protoex"
Host
f169ë	 (
'

r170.protoex"
Host
f170í	 (
'

r171.protoex"
Host
f171ì	 (
'

r172.protoex"
Host
f172î	 (
'

r173.protoex"
Host
f173ï	 (
'

r174.protoex"
Host
f174ñ	 (
'

r175.protoex"
Host
f175ó	 (
'

r176.protoex"
Host
f176ò	 (
'

r177.protoex"
Host
f177ô	 (
'

r178.protoex"
Host
f178ö	 (
'

r179.protoex"
Host
f179õ	 (
'

r180.protoex"
Host
f180ú	 (
'

r181.protoex"
Host
f181ù	 (
'

r182.protoex"
Host
f182û	 (
'

r183.protoex"
Host
f183ü	 (
'

r184.protoex"
Host
f184†	 (
'

r185.protoex"
Host
f185°	 (
'

r186.protoex"
Host
f186¢	 (
'

r187.protoex"
Host
f187£	 (
'

r188.protoex"
Host
f188§	 (
'

r189.protoex"
Host
f189•	 (
'

r190.protoex"
Host
f190¶	 (
'

r191.protoex"
Host
f191ß	 (
'

r192.protoex"
Host
f192®	 (
'

r193.protoex"
Host
f193©	 (
'

r194.protoex"
Host
f194™	 (
'

r195.protoex"
Host
f195´	 (
'

r196.protoex"
Host
f196¨	 (
'

r197.protoex"
Host
f197≠	 (
'

r198.protoex"
Host
f198Æ	 (
'

r199.protoex"
Host
f199Ø	 (
'

r200.protoex"
Host
f200∞	 (
'

r201.protoex"
Host
f201±	 (
'

r202.protoex"
Host
f202≤	 (
'

r203.protoex"
Host
f203≥	 (
'

r204.protoex"
Host
f204¥	 (
'

r205.protoex"
Host
f205µ	 (
'

r206.protoex"
Host
f206∂	 (
'

r207.protoex"
Host
f207∑	 (
'

r208.protoex"
Host
f208∏	 (
'

r209.protoex"
Host
f209π	 (
'

r210.protoex"
Host
f210∫	 (
'

r211.protoex"
Host
f211ª	 (
'

r212.protoex"
Host
f212º	 (
'

r213.protoex"
Host
f213Ω	 (
'

r214.protoex"
Host
f214æ	 (
'

r215.protoex"
Host
f215ø	 (
'

r216.protoex"
Host
f216¿	 (
'

r217.protoex"
Host
f217¡	 (
'

r218.protoex"
Host
f218¬	 (
'

r219.protoex"
Host
f219√	 (
'

r220.protoex"
Host
f220ƒ	 (
'

r221.protoex"
Host
f221≈	 (
'

r222.protoex"
Host
f222∆	 (
'

r223.protoex"
Host
f223«	 (
'

r224.protoex"
Host
f224»	 (
'

r225.protoex"
Host
f225…	 (
'

r226.protoex"
Host
f226 	 (
'

r227.protoex"
Host
f227À	 (
'

r228.protoex"
Host
f228Ã	 (
'

r229.protoex"
Host
f229Õ	 (
'

r230.protoex"
Host
f230Œ	 (
'

r231.protoex"
Host
f231œ	 (
'

r232.protoex"
Host
f232–	 (
'

r233.protoex"
Host
f233—	 (
'

r234.protoex"
Host
f234“	 (
'

r235.protoex"
Host
f235”	 (
'

r236.protoex"
Host
f236‘	 (
'

r237.protoex"
Host
f237’	 (
'

r238.protoex"
Host
f238÷	 (
'

r239.protoex"
Host
f239◊	 (
'

r240.protoex"
Host
f240ÿ	 (
'

r241.protoex"
Host
f241Ÿ	 (
'

r242.protoex"
Host
f242⁄	 (
'

r243.protoex"
Host
f243€	 (
'

r244.protoex"
Host
f244‹	 (
'

r245.protoex"
Host
f245›	 (
'

r246.protoex"
Host
f246ﬁ	 (
'

r247.protoex"
Host
f247ﬂ	 (
'

r248.protoex"
Host
f248‡	 (
'

r249.protoex"
Host
f249·	 (
'

r250.protoex"
Host
f250‚	 (
'

r251.protoex"
Host
f251„	 (
'

r252.protoex"
Host
f252‰	 (
'

r253.protoex"
Host
f253Â	 (
'

r254.protoex"
Host
f254Ê	 (
'

r255.protoex"
Host
f255Á	 (
'

r256.protoex"
Host
f256Ë	 (
'

r257.protoex"
Host
f257È	 (
'

r258.protoex"
Host
f258Í	 (
'

r259.protoex"
Host
f259Î	 (
'

r260.protoex"
Host
f260Ï	 (
'

r261.protoex"
Host
f261Ì	 (
'

r262.protoex"
Host
f262Ó	 (
'

r263.protoex"
Host
f263Ô	 (
'

r264.protoex"
Host
f264	 (
'

r265.protoex"
Host
f265Ò	 (
'

r266.protoex"
Host
f266Ú	 (
'

r267.protoex"
Host
f267Û	 (
'

r268.protoex"
Host
f268Ù	 (
'

r269.protoex"
Host
f269ı	 (
'

r270.protoex"
Host
f270ˆ	 (
'

r271.protoex"
Host
f271˜	 (
'

r272.protoex"
Host
f272¯	 (
'

r273.protoex"
Host
f273˘	 (
'

r274.protoex"
Host
f274˙	 (
'

r275.protoex"
Host
f275˚	 (
'

r276.protoex"
Host
f276¸	 (
'

r277.protoex"
Host
f277˝	 (
'

r278.protoex"
Host
f278˛	 (
'

r279.protoex"
Host
f279ˇ	 (
'

r280.protoex"
Host
f280Ä
 (
'

r281.protoex"
Host
f281Å
 (
'

r282.protoex"
Host
f282Ç
 (
'

r283.protoex"
Host
f283É
 (
'

r284.protoex"
Host
f284Ñ
 (
'

r285.protoex"
Host
f285Ö
 (
'

r286.protoex"
Host
f286Ü
 (
'

r287.protoex"
Host
f287á
 (
'

r288.protoex"
Host
f288à
 (
'

r289.protoex"
Host
f289â
 (
'

r290.protoex"
Host
f290ä
 (
'

r291.protoex"
Host
f291ã
 (
'

r292.protoex"
Host
f292å
 (
'

r293.protoex"
Host
f293ç
 (
'

r294.protoex"
Host
f294é
 (
'

r295.protoex"
Host
f295è
 (
'

r296.protoex"
Host
f296ê
 (
'

r297.protoex"
Host
f297ë
 (
'

r298.protoex"
Host
f298í
 (
'

r299.protoex"
Host
f299ì
 (
'

r300.protoex"
Host
f300î
 (
'

r301.protoex"
Host
f301ï
 (
'

r302.protoex"
Host
f302ñ
 (
'

r303.protoex"
Host
f303ó
 (
'

r304.protoex"
Host
f304ò
 (
'

r305.protoex"
Host
f305ô
 (
'

r306.protoex"
Host
f306ö
 (
'

r307.protoex"
Host
f307õ
 (
'

r308.protoex"
Host
f308ú
 (
'

r309.protoex"
Host
f309ù
 (
'

r310.protoex"
Host
f310û
 (
'

r311.protoex"
Host
f311ü
 (
'

r312.protoex"
Host
f312†
 (
'

r313.protoex"
Host
f313°
 (
'

r314.protoex"
Host
f314¢
 (
'

r315.protoex"
Host
f315£
 (
'

r316.protoex"
Host
f316§
 (
'

r317.protoex"
Host
f317•
 (
'

r318.protoex"
Host
f318¶
 (
'

r319.protoex"
Host
f319ß
 (
'

r320.protoex"
Host
f320®
 (
'

r321.protoex"
Host
f321©
 (
'

r322.protoex"
Host
f322™
 (
'

r323.protoex"
Host
f323´
 (
'

r324.protoex"
Host
f324¨
 (
'

r325.protoex"
Host
f325≠
 (
'

r326.protoex"
Host
f326Æ
 (
'

r327.protoex"
Host
f327Ø
 (
'

r328.protoex"
Host
f328∞
 (
'

r329.protoex"
Host
f329±
 (
'

r330.protoex"
Host
f330≤
 (
'

r331.protoex"
Host
f331≥
 (
'

r332.protoex"
Host
f332¥
 (
'

r333.protoex"
Host
f333µ
 (
'

r334.protoex"
Host
f334∂
 (
'

r335.protoex"
Host
f335∑
 (
'

r336.protoex"
Host
f336∏
 (
'

r337.protoex"
Host
f337π
 (
'

r338.protoex"
Host
f338∫
 (
'

r339.protoex"
Host
f339ª
 (
'

r340.protoex"
Host
f340º
 (
'

r341.protoex"
Host
f341Ω
 (
'

r342.protoex"
Host
f342æ
 (
'

r343.protoex"
Host
f343ø
 (
'

r344.protoex"
Host
f344¿
 (
'

r345.protoex"
Host
f345¡
 (
'

r346.protoex"
Host
f346¬
 (
'

r347.protoex"
Host
f347√
 (
'

r348.protoex"
Host
f348ƒ
 (
'

r349.protoex"
Host
f349≈
 (
'

r350.protoex"
Host
f350∆
 (
'

r351.protoex"
Host
f351«
 (
'

r352.protoex"
Host
f352»
 (
'

r353.protoex"
Host
f353…
 (
'

r354.protoex"
Host
f354 
 (
'

r355.protoex"
Host
f355À
 (
'

r356.protoex"
Host
f356Ã
 (
'

r357.protoex"
Host
f357Õ
 (
'

r358.protoex"
Host
f358Œ
 (
'

r359.protoex"
Host
f359œ
 (
'

r360.protoex"
Host
f360–
 (
'

r361.protoex"
Host
f361—
 (
'

r362.protoex"
Host
f362“
 (
'

r363.protoex"
Host
f363”
 (
'

r364.protoex"
Host
f364‘
 (
'

r365.protoex"
Host
f365’
 (
'

r366.protoex"
Host
f366÷
 (
'

r367.protoex"
Host
f367◊
 (
'

r368.protoex"
Host
f368ÿ
 (
'

r369.protoex"
Host
f369Ÿ
 (
'

r370.protoex"
Host
f370⁄
 (
'

r371.protoex"
Host
f371€
 (
'

r372.protoex"
Host
f372‹
 (
'

r373.protoex"
Host
f373›
 (
'

r374.protoex"
Host
f374ﬁ
 (
'

r375.protoex"
Host
f375ﬂ
 (
'

r376.protoex"
Host
f376‡
 (
'

r377.protoex"
Host
f377·
 (
'

r378.protoex"
Host
f378‚
 (
'

r379.protoex"
Host
f379„
 (
'

r380.protoex"
Host
f380‰
 (
'

r381.protoex"
Host
f381Â
 (
'

r382.protoex"
Host
f382Ê
 (
'

r383.protoex"
Host
f383Á
 (
'

r384.protoex"
Host
f384Ë
 (
'

r385.protoex"
Host
f385È
 (
'

r386.protoex"
Host
f386Í
 (
'

r387.protoex"
Host
f387Î
 (
'

r388.protoex"
Host
f388Ï
 (
'

r389.protoex"
Host
f389Ì
 (
'

r390.protoex"
Host
f390Ó
 (
'

r391.protoex"
Host
f391Ô
 (
'

r392.protoex"
Host
f392
 (
'

r393.protoex"
Host
f393Ò
 (
'

r394.protoex"
Host
f394Ú
 (
'

r395.protoex"
Host
f395Û
 (
'

r396.protoex"
Host
f396Ù
 (
'

r397.protoex"
Host
f397ı
 (
'

r398.protoex"
Host
f398ˆ
 (
'

r399.protoex"
Host
f399˜
 (
'

r400.protoex"
Host
f400¯
 (
'

r401.protoex"
Host
f401˘
 (
'

r402.protoex"
Host
f402˙
 (
'

r403.protoex"
Host
f403˚
 (
'

r404.protoex"
Host
f404¸
 (
'

r405.protoex"
Host
f405˝
 (
'

r406.protoex"
Host
f406˛
 (
'

r407.protoex"
Host
f407ˇ
 (
'

r408.protoex"
Host
f408Ä (
'

r409.protoex"
Host
f409Å (
'

r410.protoex"
Host
f410Ç (
'

r411.protoex"
Host
f411É (
'

r412.protoex"
Host
f412Ñ (
'

r413.protoex"
Host
f413Ö (
'

r414.protoex"
Host
f414Ü (
'

r415.protoex"
Host
f415á (
'

r416.protoex"
Host
f416à (
'

r417.protoex"
Host
f417â (
'

r418.protoex"
Host
f418ä (
'

r419.protoex"
Host
f419ã (
'

r420.protoex"
Host
f420å (
'

r421.protoex"
Host
f421ç (
'

r422.protoex"
Host
f422é (
'

r423.protoex"
Host
f423è (
'

r424.protoex"
Host
f424ê (
'

r425.protoex"
Host
f425ë (
'

r426.protoex"
Host
f426í (
'

r427.protoex"
Host
f427ì (
'

r428.protoex"
Host
f428î (
'

r429.protoex"
Host
f429ï (
'

r430.protoex"
Host
f430ñ (
'

r431.protoex"
Host
f431ó (
'

r432.protoex"
Host
f432ò (
'

r433.protoex"
Host
f433ô (
'

r434.protoex"
Host
f434ö (
'

r435.protoex"
Host
f435õ (
'

r436.protoex"
Host
f436ú (
'

r437.protoex"
Host
f437ù (
'

r438.protoex"
Host
f438û (
'

r439.protoex"
Host
f439ü (
'

r440.protoex"
Host
f440† (
'

r441.protoex"
Host
f441° (
'

r442.protoex"
Host
f442¢ (
'

r443.protoex"
Host
f443£ (
'

r444.protoex"
Host
f444§ (
'

r445.protoex"
Host
f445• (
'

r446.protoex"
Host
f446¶ (
'

r447.protoex"
Host
f447ß (
'

r448.protoex"
Host
f448® (
'

r449.protoex"
Host
f449© (
'

r450.protoex"
Host
f450™ (
'

r451.protoex"
Host
f451´ (
'

r452.protoex"
Host
f452¨ (
'

r453.protoex"
Host
f453≠ (
'

r454.protoex"
Host
f454Æ (
'

r455.protoex"
Host
f455Ø (
'

r456.protoex"
Host
f456∞ (
'

r457.protoex"
Host
f457± (
'

r458.protoex"
Host
f458≤ (
'

r459.protoex"
Host
f459≥ (
'

r460.protoex"
Host
f460¥ (
'

r461.protoex"
Host
f461µ (
'

r462.protoex"
Host
f462∂ (
'

r463.protoex"
Host
f463∑ (
'

r464.protoex"
Host
f464∏ (
'

r465.protoex"
Host
f465π (
'

r466.protoex"
Host
f466∫ (
'

r467.protoex"
Host
f467ª (
'

r468.protoex"
Host
f468º (
'

r469.protoex"
Host
f469Ω (
'

r470.protoex"
Host
f470æ (
'

r471.protoex"
Host
f471ø (
'

r472.protoex"
Host
f472¿ (
'

r473.protoex"
Host
f473¡ (
'

r474.protoex"
Host
f474¬ (
'

r475.protoex"
Host
f475√ (
'

r476.protoex"
Host
f476ƒ (
'

r477.protoex"
Host
f477≈ (
'

r478.protoex"
Host
f478∆ (
'

r479.protoex"
Host
f479« (
'

r480.protoex"
Host
f480» (
'

r481.protoex"
Host
f481… (
'

r482.protoex"
Host
f482  (
'

r483.protoex"
Host
f483À (
'

r484.protoex"
Host
f484Ã (
'

r485.protoex"
Host
f485Õ (
'

r486.protoex"
Host
f486Œ (
'

r487.protoex"
Host
f487œ (
'

r488.protoex"
Host
f488– (
'

r489.protoex"
Host
f489— (
'

r490.protoex"
Host
f490“ (
'

r491.protoex"
Host
f491” (
'

r492.protoex"
Host
f492‘ (
'

r493.protoex"
Host
f493’ (
'

r494.protoex"
Host
f494÷ (
'

r495.protoex"
Host
f495◊ (
'

r496.protoex"
Host
f496ÿ (
'

r497.protoex"
Host
f497Ÿ (
'

r498.protoex"
Host
f498⁄ (
'

r499.protoex"
Host
f499€ (
'

r500.protoex"
Host
f500‹ (
'

r501.protoex"
Host
f501› (
'

r502.protoex"
Host
f502ﬁ (
'

r503.protoex"
Host
f503ﬂ (
'

r504.protoex"
Host
f504‡ (
'

r505.protoex"
Host
f505· (
'

r506.protoex"
Host
f506‚ (
'

r507.protoex"
Host
f507„ (
'

r508.protoex"
Host
f508‰ (
'

r509.protoex"
Host
f509Â (
'

r510.protoex"
Host
f510Ê (
'

r511.protoex"
Host
f511Á (
'

r512.protoex"
Host
f512Ë (
'

r513.protoex"
Host
f513È (
'

r514.protoex"
Host
f514Í (
'

r515.protoex"
Host
f515Î (
'

r516.protoex"
Host
f516Ï (
'

r517.protoex"
Host
f517Ì (
'

r518.protoex"
Host
f518Ó (
'

r519.protoex"
Host
f519Ô (
'

r520.protoex"
Host
f520 (
'

r521.protoex"
Host
f521Ò (
'

r522.protoex"
Host
f522Ú (
'

r523.protoex"
Host
f523Û (
'

r524.protoex"
Host
f524Ù (
'

r525.protoex"
Host
f525ı (
'

r526.protoex"
Host
f526ˆ (
'

r527.protoex"
Host
f527˜ (
'

r528.protoex"
Host
f528¯ (
'

r529.protoex"
Host
f529˘ (
'

r530.protoex"
Host
f530˙ (
'

r531.protoex"
Host
f531˚ (
'

r532.protoex"
Host
f532¸ (
'

r533.protoex"
Host
f533˝ (
'

r534.protoex"
Host
f534˛ (
'

r535.protoex"
Host
f535ˇ (
'

r536.protoex"
Host
f536Ä (
'

r537.protoex"
Host
f537Å (
'

r538.protoex"
Host
f538Ç (
'

r539.protoex"
Host
f539É (
'

r540.protoex"
Host
f540Ñ (
'

r541.protoex"
Host
f541Ö (
'

r542.protoex"
Host
f542Ü (
'

r543.protoex"
Host
f543á (
'

r544.protoex"
Host
f544à (
'

r545.protoex"
Host
f545â (
'

r546.protoex"
Host
f546ä (
'

r547.protoex"
Host
f547ã (
'

r548.protoex"
Host
f548å (
'

r549.protoex"
Host
f549ç (
'

r550.protoex"
Host
f550é (
'

r551.protoex"
Host
f551è (
'

r552.protoex"
Host
f552ê (
'

r553.protoex"
Host
f553ë (
'

r554.protoex"
Host
f554í (
'

r555.protoex"
Host
f555ì (
'

r556.protoex"
Host
f556î (
'

r557.protoex"
Host
f557ï (
'

r558.protoex"
Host
f558ñ (
'

r559.protoex"
Host
f559ó (
'

r560.protoex"
Host
f560ò (
'

r561.protoex"
Host
f561ô (
'

r562.protoex"
Host
f562ö (
'

r563.protoex"
Host
f563õ (
'

r564.protoex"
Host
f564ú (
'

r565.protoex"
Host
f565ù (
'

r566.protoex"
Host
f566û (
'

r567.protoex"
Host
f567ü (
'

r568.protoex"
Host
f568† (
'

r569.protoex"
Host
f569° (
'

r570.protoex"
Host
f570¢ (
'

r571.protoex"
Host
f571£ (
'

r572.protoex"
Host
f572§ (
'

r573.protoex"
Host
f573• (
'

r574.protoex"
Host
f574¶ (
'

r575.protoex"
Host
f575ß (
'

r576.protoex"
Host
f576® (
'

r577.protoex"
Host
f577© (
'

r578.protoex"
Host
f578™ (
'

r579.protoex"
Host
f579´ (
'

r580.protoex"
Host
f580¨ (
'

r581.protoex"
Host
f581≠ (
'

r582.protoex"
Host
f582Æ (
'

r583.protoex"
Host
f583Ø (
'

r584.protoex"
Host
f584∞ (
'

r585.protoex"
Host
f585± (
'

r586.protoex"
Host
f586≤ (
'

r587.protoex"
Host
f587≥ (
'

r588.protoex"
Host
f588¥ (
'

r589.protoex"
Host
f589µ (
'

r590.protoex"
Host
f590∂ (
'

r591.protoex"
Host
f591∑ (
'

r592.protoex"
Host
f592∏ (
'

r593.protoex"
Host
f593π (
'

r594.protoex"
Host
f594∫ (
'

r595.protoex"
Host
f595ª (
'

r596.protoex"
Host
f596º (
'

r597.protoex"
Host
f597Ω (
'

r598.protoex"
Host
f598æ (
'

r599.protoex"
Host
f599ø (
'

r600.protoex"
Host
f600¿ (
'

r601.protoex"
Host
f601¡ (
'

r602.protoex"
Host
f602¬ (
'

r603.protoex"
Host
f603√ (
'

r604.protoex"
Host
f604ƒ (
'

r605.protoex"
Host
f605≈ (
'

r606.protoex"
Host
f606∆ (
'

r607.protoex"
Host
f607« (
'

r608.protoex"
Host
f608» (
'

r609.protoex"
Host
f609… (
'

r610.protoex"
Host
f610  (
'

r611.protoex"
Host
f611À (
'

r612.protoex"
Host
f612Ã (
'

r613.protoex"
Host
f613Õ (
'

r614.protoex"
Host
f614Œ (
'

r615.protoex"
Host
f615œ (
'

r616.protoex"
Host
f616– (
'

r617.protoex"
Host
f617— (
'

r618.protoex"
Host
f618“ (
'

r619.protoex"
Host
f619” (
'

r620.protoex"
Host
f620‘ (
'

r621.protoex"
Host
f621’ (
'

r622.protoex"
Host
f622÷ (
'

r623.protoex"
Host
f623◊ (
'

r624.protoex"
Host
f624ÿ (
'

r625.protoex"
Host
f625Ÿ (
'

r626.protoex"
Host
f626⁄ (
'

r627.protoex"
Host
f627€ (
'

r628.protoex"
Host
f628‹ (
'

r629.protoex"
Host
f629› (
'

r630.protoex"
Host
f630ﬁ (
'

r631.protoex"
Host
f631ﬂ (
'

r632.protoex"
Host
f632‡ (
'

r633.protoex"
Host
f633· (
'

r634.protoex"
Host
f634‚ (
'

r635.protoex"
Host
f635„ (
'

r636.protoex"
Host
f636‰ (
'

r637.protoex"
Host
f637Â (
'

r638.protoex"
Host
f638Ê (
'

r639.protoex"
Host
f639Á (
'

r640.protoex"
Host
f640Ë (
'

r641.protoex"
Host
f641È (
'

r642.protoex"
Host
f642Í (
'

r643.protoex"
Host
f643Î (
'

r644.protoex"
Host
f644Ï (
'

r645.protoex"
Host
f645Ì (
'

r646.protoex"
Host
f646Ó (
'

r647.protoex"
Host
f647Ô (
'

r648.protoex"
Host
f648 (
'

r649.protoex"
Host
f649Ò (
'

r650.protoex"
Host
f650Ú (
'

r651.protoex"
Host
f651Û (
'

r652.protoex"
Host
f652Ù (
'

r653.protoex"
Host
f653ı (
'

r654.protoex"
Host
f654ˆ (
'

r655.protoex"
Host
f655˜ (
'

r656.protoex"
Host
f656¯ (
'

r657.protoex"
Host
f657˘ (
'

r658.protoex"
Host
f658˙ (
'

r659.protoex"
Host
f659˚ (
'

r660.protoex"
Host
f660¸ (
'

r661.protoex"
Host
f661˝ (
'

r662.protoex"
Host
f662˛ (
'

r663.protoex"
Host
f663ˇ (
'

r664.protoex"
Host
f664Ä (
'

r665.protoex"
Host
f665Å (
'

r666.protoex"
Host
f666Ç (
'

r667.protoex"
Host
f667É (
'

r668.protoex"
Host
f668Ñ (
'

r669.protoex"
Host
f669Ö (
'

r670.protoex"
Host
f670Ü (
'

r671.protoex"
Host
f671á (
'

r672.protoex"
Host
f672à (
'

r673.protoex"
Host
f673â (
'

r674.protoex"
Host
f674ä (
'

r675.protoex"
Host
f675ã (
'

r676.protoex"
Host
f676å (
'

r677.protoex"
Host
f677ç (
'

r678.protoex"
Host
f678é (
'

r679.protoex"
Host
f679è (
'

r680.protoex"
Host
f680ê (
'

r681.protoex"
Host
f681ë (
'

r682.protoex"
Host
f682í (
'

r683.protoex"
Host
f683ì (
'

r684.protoex"
Host
f684î (
'

r685.protoex"
Host
f685ï (
'

r686.protoex"
Host
f686ñ (
'

r687.protoex"
Host
f687ó (
'

r688.protoex"
Host
f688ò (
'

r689.protoex"
Host
f689ô (
'

r690.protoex"
Host
f690ö (
'

r691.protoex"
Host
f691õ (
'

r692.protoex"
Host
f692ú (
'

r693.protoex"
Host
f693ù (
'

r694.protoex"
Host
f694û (
'

r695.protoex"
Host
f695ü (
'

r696.protoex"
Host
f696† (
'

r697.protoex"
Host
f697° (
'

r698.protoex"
Host
f698¢ (
'

r699.protoex"
Host
f699£ (
'

r700.protoex"
Host
f700§ (
'

r701.protoex"
Host
f701• (
'

r702.protoex"
Host
f702¶ (
'

r703.protoex"
Host
f703ß (
'

r704.protoex"
Host
f704® (
'

r705.protoex"
Host
f705© (
'

r706.protoex"
Host
f706™ (
'

r707.protoex"
Host
f707´ (
'

r708.protoex"
Host
f708¨ (
'

r709.protoex"
Host
f709≠ (
'

r710.protoex"
Host
f710Æ (
'

r711.protoex"
Host
f711Ø (
'

r712.protoex"
Host
f712∞ (
'

r713.protoex"
Host
f713± (
'

r714.protoex"
Host
f714≤ (
'

r715.protoex"
Host
f715≥ (
'

r716.protoex"
Host
f716¥ (
'

r717.protoex"
Host
f717µ (
'

r718.protoex"
Host
f718∂ (
'

r719.protoex"
Host
f719∑ (
'

r720.protoex"
Host
f720∏ (
'

r721.protoex"
Host
f721π (
'

r722.protoex"
Host
f722∫ (
'

r723.protoex"
Host
f723ª (
'

r724.protoex"
Host
f724º (
'

r725.protoex"
Host
f725Ω (
'

r726.protoex"
Host
f726æ (
'

r727.protoex"
Host
f727ø (
'

r728.protoex"
Host
f728¿ (
'

r729.protoex"
Host
f729¡ (
'

r730.protoex"
Host
f730¬ (
'

r731.protoex"
Host
f731√ (
'

r732.protoex"
Host
f732ƒ (
'

r733.protoex"
Host
f733≈ (
'

r734.protoex"
Host
f734∆ (
'

r735.protoex"
Host
f735« (
'

r736.protoex"
Host
f736» (
'

r737.protoex"
Host
f737… (
'

r738.protoex"
Host
f738  (
'

r739.protoex"
Host
f739À (
'

r740.protoex"
Host
f740Ã (
'

r741.protoex"
Host
f741Õ (
'

r742.protoex"
Host
f742Œ (
'

r743.protoex"
Host
f743œ (
'

r744.protoex"
Host
f744– (
'

r745.protoex"
Host
f745— (
'

r746.protoex"
Host
f746“ (
'

r747.protoex"
Host
f747” (
'

r748.protoex"
Host
f748‘ (
'

r749.protoex"
Host
f749’ (
'

r750.protoex"
Host
f750÷ (
'

r751.protoex"
Host
f751◊ (
'

r752.protoex"
Host
f752ÿ (
'

r753.protoex"
Host
f753Ÿ (
'

r754.protoex"
Host
f754⁄ (
'

r755.protoex"
Host
f755€ (
'

r756.protoex"
Host
f756‹ (
'

r757.protoex"
Host
f757› (
'

r758.protoex"
Host
f758ﬁ (
'

r759.protoex"
Host
f759ﬂ (
'

r760.protoex"
Host
f760‡ (
'

r761.protoex"
Host
f761· (
'

r762.protoex"
Host
f762‚ (
'

r763.protoex"
Host
f763„ (
'

r764.protoex"
Host
f764‰ (
'

r765.protoex"
Host
f765Â (
'

r766.protoex"
Host
f766Ê (
'

r767.protoex"
Host
f767Á (
'

r768.protoex"
Host
f768Ë (
'

r769.protoex"
Host
f769È (
'

r770.protoex"
Host
f770Í (
'

r771.protoex"
Host
f771Î (
'

r772.protoex"
Host
f772Ï (
'

r773.protoex"
Host
f773Ì (
'

r774.protoex"
Host
f774Ó (
'

r775.protoex"
Host
f775Ô (
'

r776.protoex"
Host
f776 (
'

r777.protoex"
Host
f777Ò (
'

r778.protoex"
Host
f778Ú (
'

r779.protoex"
Host
f779Û (
'

r780.protoex"
Host
f780Ù (
'

r781.protoex"
Host
f781ı (
'

r782.protoex"
Host
f782ˆ (
'

r783.protoex"
Host
f783˜ (
'

r784.protoex"
Host
f784¯ (
'

r785.protoex"
Host
f785˘ (
'

r786.protoex"
Host
f786˙ (
'

r787.protoex"
Host
f787˚ (
'

r788.protoex"
Host
f788¸ (
'

r789.protoex"
Host
f789˝ (
'

r790.protoex"
Host
f790˛ (
'

r791.protoex"
Host
f791ˇ (
'

r792.protoex"
Host
f792Ä (
'

r793.protoex"
Host
f793Å (
'

r794.protoex"
Host
f794Ç (
'

r795.protoex"
Host
f795É (
'

r796.protoex"
Host
f796Ñ (
'

r797.protoex"
Host
f797Ö (
'

r798.protoex"
Host
f798Ü (
'

r799.protoex"
Host
f799á (
'

r800.protoex"
Host
f800à (
'

r801.protoex"
Host
f801â (
'

r802.protoex"
Host
f802ä (
'

r803.protoex"
Host
f803ã (
'

r804.protoex"
Host
f804å (
'

r805.protoex"
Host
f805ç (
'

r806.protoex"
Host
f806é (
'

r807.protoex"
Host
f807è (
'

r808.protoex"
Host
f808ê (
'

r809.protoex"
Host
f809ë (
'

r810.protoex"
Host
f810í (
'

r811.protoex"
Host
f811ì (
'

r812.protoex"
Host
f812î (
'

r813.protoex"
Host
f813ï (
'

r814.protoex"
Host
f814ñ (
'

r815.protoex"
Host
f815ó (
'

r816.protoex"
Host
f816ò (
'

r817.protoex"
Host
f817ô (
'

r818.protoex"
Host
f818ö (
'

r819.protoex"
Host
f819õ (
'

r820.protoex"
Host
f820ú (
'

r821.protoex"
Host
f821ù (
'

r822.protoex"
Host
f822û (
'

r823.protoex"
Host
f823ü (
'

r824.protoex"
Host
f824† (
'

r825.protoex"
Host
f825° (
'

r826.protoex"
Host
f826¢ (
'

r827.protoex"
Host
f827£ (
'

r828.protoex"
Host
f828§ (
'

r829.protoex"
Host
f829• (
'

r830.protoex"
Host
f830¶ (
'

r831.protoex"
Host
f831ß (
'

r832.protoex"
Host
f832® (
'

r833.protoex"
Host
f833© (
'

r834.protoex"
Host
f834™ (
'

r835.protoex"
Host
f835´ (
'

r836.protoex"
Host
f836¨ (
'

r837.protoex"
Host
f837≠ (
'

r838.protoex"
Host
f838Æ (
'

r839.protoex"
Host
f839Ø (
'

r840.protoex"
Host
f840∞ (
'

r841.protoex"
Host
f841± (
'

r842.protoex"
Host
f842≤ (
'

r843.protoex"
Host
f843≥ (
'

r844.protoex"
Host
f844¥ (
'

r845.protoex"
Host
f845µ (
'

r846.protoex"
Host
f846∂ (
'

r847.protoex"
Host
f847∑ (
'

r848.protoex"
Host
f848∏ (
'

r849.protoex"
Host
f849π (
'

r850.protoex"
Host
f850∫ (
'

r851.protoex"
Host
f851ª (
'

r852.protoex"
Host
f852º (
'

r853.protoex"
Host
f853Ω (
'

r854.protoex"
Host
f854æ (
'

r855.protoex"
Host
f855ø (
'

r856.protoex"
Host
f856¿ (
'

r857.protoex"
Host
f857¡ (
'

r858.protoex"
Host
f858¬ (
'

r859.protoex"
Host
f859√ (
'

r860.protoex"
Host
f860ƒ (
'

r861.protoex"
Host
f861≈ (
'

r862.protoex"
Host
f862∆ (
'

r863.protoex"
Host
f863« (
'

r864.protoex"
Host
f864» (
'

r865.protoex"
Host
f865… (
'

r866.protoex"
Host
f866  (
'

r867.protoex"
Host
f867À (
'

r868.protoex"
Host
f868Ã (
'

r869.protoex"
Host
f869Õ (
'

r870.protoex"
Host
f870Œ (
'

r871.protoex"
Host
f871œ (
'

r872.protoex"
Host
f872– (
'

r873.protoex"
Host
f873— (
'

r874.protoex"
Host
f874“ (
'

r875.protoex"
Host
f875” (
'

r876.protoex"
Host
f876‘ (
'

r877.protoex"
Host
f877’ (
'

r878.protoex"
Host
f878÷ (
'

r879.protoex"
Host
f879◊ (
'

r880.protoex"
Host
f880ÿ (
'

r881.protoex"
Host
f881Ÿ (
'

r882.protoex"
Host
f882⁄ (
'

r883.protoex"
Host
f883€ (
'

r884.protoex"
Host
f884‹ (
'

r885.protoex"
Host
f885› (
'

r886.protoex"
Host
f886ﬁ (
'

r887.protoex"
Host
f887ﬂ (
'

r888.protoex"
Host
f888‡ (
'

r889.protoex"
Host
f889· (
'

r890.protoex"
Host
f890‚ (
'

r891.protoex"
Host
f891„ (
'

r892.protoex"
Host
f892‰ (
'

r893.protoex"
Host
f893Â (
'

r894.protoex"
Host
f894Ê (
'

r895.protoex"
Host
f895Á (
'

r896.protoex"
Host
f896Ë (
'

r897.protoex"
Host
f897È (
'

r898.protoex"
Host
f898Í (
'

r899.protoex"
Host
f899Î (
'

r900.protoex"
Host
f900Ï (
'

r901.protoex"
Host
f901Ì (
'

r902.protoex"
Host
f902Ó (
'

r903.protoex"
Host
f903Ô (
'

r904.protoex"
Host
f904 (
'

r905.protoex"
Host
f905Ò (
'

r906.protoex"
Host
f906Ú (
'

r907.protoex"
Host
f907Û (
'

r908.protoex"
Host
f908Ù (
'

r909.protoex"
Host
f909ı (
'

r910.protoex"
Host
f910ˆ (
'

r911.protoex"
Host
f911˜ (
'

r912.protoex"
Host
f912¯ (
'

r913.protoex"
Host
f913˘ (
'

r914.protoex"
Host
f914˙ (
'

r915.protoex"
Host
f915˚ (
'

r916.protoex"
Host
f916¸ (
'

r917.protoex"
Host
f917˝ (
'

r918.protoex"
Host
f918˛ (
'

r919.protoex"
Host
f919ˇ (
'

r920.protoex"
Host
f920Ä (
'

r921.protoex"
Host
f921Å (
'

r922.protoex"
Host
f922Ç (
'

r923.protoex"
Host
f923É (
'

r924.protoex"
Host
f924Ñ (
'

r925.protoex"
Host
f925Ö (
'

r926.protoex"
Host
f926Ü (
'

r927.protoex"
Host
f927á (
'

r928.protoex"
Host
f928à (
'

r929.protoex"
Host
f929â (
'

r930.protoex"
Host
f930ä (
'

r931.protoex"
Host
f931ã (
'

r932.protoex"
Host
f932å (
'

r933.protoex"
Host
f933ç (
'

r934.protoex"
Host
f934é (
'

r935.protoex"
Host
f935è (
'

r936.protoex"
Host
f936ê (
'

r937.protoex"
Host
f937ë (
'

r938.protoex"
Host
f938í (
'

r939.protoex"
Host
f939ì (
'

r940.protoex"
Host
f940î (
'

r941.protoex"
Host
f941ï (
'

r942.protoex"
Host
f942ñ (
'

r943.protoex"
Host
f943ó (
'

r944.protoex"
Host
f944ò (
'

r945.protoex"
Host
f945ô (
'

r946.protoex"
Host
f946ö (
'

r947.protoex"
Host
f947õ (
'

r948.protoex"
Host
f948ú (
'

r949.protoex"
Host
f949ù (
'

r950.protoex"
Host
f950û (
'

r951.protoex"
Host
f951ü (
'

r952.protoex"
Host
f952† (
'

r953.protoex"
Host
f953° (
'

r954.protoex"
Host
f954¢ (
'

r955.protoex"
Host
f955£ (
'

r956.protoex"
Host
f956§ (
'

r957.protoex"
Host
f957• (
'

r958.protoex"
Host
f958¶ (
'

r959.protoex"
Host
f959ß (
'

r960.protoex"
Host
f960® (
'

r961.protoex"
Host
f961© (
'

r962.protoex"
Host
f962™ (
'

r963.protoex"
Host
f963´ (
'

r964.protoex"
Host
f964¨ (
'

r965.protoex"
Host
f965≠ (
'

r966.protoex"
Host
f966Æ (
'

r967.protoex"
Host
f967Ø (
'

r968.protoex"
Host
f968∞ (
'

r969.protoex"
Host
f969± (
'

r970.protoex"
Host
f970≤ (
'

r971.protoex"
Host
f971≥ (
'

r972.protoex"
Host
f972¥ (
'

r973.protoex"
Host
f973µ (
'

r974.protoex"
Host
f974∂ (
'

r975.protoex"
Host
f975∑ (
'

r976.protoex"
Host
f976∏ (
'

r977.protoex"
Host
f977π (
'

r978.protoex"
Host
f978∫ (
'

r979.protoex"
Host
f979ª (
'

r980.protoex"
Host
f980º (
'

r981.protoex"
Host
f981Ω (
'

r982.protoex"
Host
f982æ (
'

r983.protoex"
Host
f983ø (
'

r984.protoex"
Host
f984¿ (
'

r985.protoex"
Host
f985¡ (
'

r986.protoex"
Host
f986¬ (
'

r987.protoex"
Host
f987√ (
'

r988.protoex"
Host
f988ƒ (
'

r989.protoex"
Host
f989≈ (
'

r990.protoex"
Host
f990∆ (
'

r991.protoex"
Host
f991« (
'

r992.protoex"
Host
f992» (
'

r993.protoex"
Host
f993… (
'

r994.protoex"
Host
f994  (
'

r995.protoex"
Host
f995À (
'

r996.protoex"
Host
f996Ã (
'

r997.protoex"
Host
f997Õ (
'

r998.protoex"
Host
f998Œ (
'

r999.protoex"
Host
f999œ (